// What every page runs once when its main script loads.
import type { ComponentType } from "react";
import { createRoot, type Root } from "react-dom/client";

import { ErrorBoundary } from "./ErrorBoundary";
import { i18n, initI18n, TranslationProvider } from "./i18n";
import { desktopPlatformAdapter, setPlatformAdapter } from "./platformAdapter";
import { installReadableConsole } from "./readableConsole";
import { pickRootView, type RootViewName } from "./routing";
import { keepSelectAllInFields } from "./selectAll";

// The views come from the caller: this folder does not import the feature folders.
export type RootViews = Readonly<Record<RootViewName, ComponentType>>;

// Each root view is its own chunk, so a window fetches only its own page's code.
export type RootViewLoaders = Readonly<Record<RootViewName, () => Promise<ComponentType>>>;

export function renderView(container: Element, View: ComponentType): Root {
  const root = createRoot(container);
  root.render(
    <ErrorBoundary>
      <TranslationProvider i18n={i18n}>
        <View />
      </TranslationProvider>
    </ErrorBoundary>,
  );
  return root;
}

export function renderApp(container: Element, path: string, views: RootViews): Root {
  return renderView(container, views[pickRootView(path)]);
}

// Stands for a view whose code could not be loaded: rendering it raises the load failure, which
// the error boundary then logs and answers with its panel, as for a view that fails to render.
function unloadedView(failure: unknown): ComponentType {
  return function ViewNotLoaded(): never {
    throw failure;
  };
}

// The view's chunk is fetched while the page sets up; the first render waits for it, so the
// page never shows an empty or wrong view in between.
export function startPage(loaders: RootViewLoaders): Promise<Root> {
  installReadableConsole();
  keepSelectAllInFields();
  const loading = loaders[pickRootView(location.pathname)]();
  setPlatformAdapter(desktopPlatformAdapter);
  initI18n();
  const container = document.getElementById("root");
  if (!container) throw new Error('The page has no element with id "root"');
  return loading.then(
    (View) => renderView(container, View),
    (failure: unknown) => renderView(container, unloadedView(failure)),
  );
}
