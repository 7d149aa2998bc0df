// What every page runs once when its main script loads.
import type { ComponentType } from "react";
import { createRoot, type Root } from "react-dom/client";

import { ErrorBoundary } from "./ErrorBoundary";
import { i18n, initI18n, TranslationProvider } from "./i18n";
import { desktopPlatformAdapter, setPlatformAdapter } from "./platformAdapter";
import { pickRootView, type RootViewName } from "./routing";

// The views come from the caller: this folder does not import the feature folders.
export type RootViews = Readonly<Record<RootViewName, ComponentType>>;

export function renderApp(container: Element, path: string, views: RootViews): Root {
  const View = views[pickRootView(path)];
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

export function startPage(views: RootViews): Root {
  setPlatformAdapter(desktopPlatformAdapter);
  initI18n();
  const container = document.getElementById("root");
  if (!container) throw new Error('The page has no element with id "root"');
  return renderApp(container, location.pathname, views);
}
