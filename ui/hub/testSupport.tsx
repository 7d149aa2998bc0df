// Test helpers of the main window: the main window rendered as the main root would, the hub
// alone for the operations that take it, and the stand-in service with the main window's socket
// pointed at it. The page, the service itself and the waits are in ui/testing.
import { render, renderHook, screen } from "@testing-library/react";
import { afterEach } from "vitest";

import { i18n, TranslationProvider } from "../foundation";
import { type MainWindowHub, setSocketSetupForTests } from "../hubCore";
import type { TestServiceOptions } from "../testing";
import { MainWindow } from "./MainWindow";
import { teardown } from "./teardown";
import { useMainWindowState } from "./useMainWindowState";

// For startTestService: the main window's socket connects to the stand-in service.
export const withMainWindowSocket: TestServiceOptions = { pointSocket: setSocketSetupForTests };

// The buddy row whose text holds the name.
export function buddyRow(name: string): HTMLElement {
  const found = screen
    .getAllByRole("button")
    .find((button) => button.querySelector("strong")?.textContent?.includes(name));
  if (!found) throw new Error(`no buddy row for ${name}`);
  return found;
}

export function renderMainWindow(onLogout: () => void = () => undefined) {
  return render(
    <TranslationProvider i18n={i18n}>
      <MainWindow onLogout={onLogout} />
    </TranslationProvider>,
  );
}

// Hubs rendered by the test that is running. Once it ends their timers stop, as the view's own
// teardown stops them: a notice's timer firing after the test's page has gone fails the run.
const rendered: (() => MainWindowHub)[] = [];
afterEach(() => {
  for (const hub of rendered.splice(0)) teardown(hub());
});

// The hub alone, with real state and references, for the operations that take it.
export function renderHub(onLogout: () => void = () => undefined) {
  const hook = renderHook(() => useMainWindowState(onLogout));
  const hub = (): MainWindowHub => hook.result.current;
  rendered.push(hub);
  return {
    hub,
    unmount: hook.unmount,
  };
}
