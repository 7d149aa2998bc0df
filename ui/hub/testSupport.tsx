// Test helpers of the main window: the main window rendered as the main root would, the hub
// alone for the operations that take it (bare, or set up as the start-up leaves it), and the
// stand-in service with the main window's socket pointed at it. The page, the service itself and
// the waits are in ui/testing.
import { act, render, renderHook, screen } from "@testing-library/react";
import { afterEach, type Mock, vi } from "vitest";

import { i18n, TranslationProvider } from "../foundation";
import { type MainWindowHub, setSocketSetupForTests } from "../hubCore";
import type { Buddy, OwnProfile } from "../service";
import type { TestService, TestServiceOptions } from "../testing";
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

// How a mounted hub starts; each part is left as a fresh hub has it unless given.
export interface HubSetUp {
  // Signed in first as this user, with a token that `service` issues.
  service?: TestService;
  signedInAs?: number;
  // The settings taken as read from the file, as the start-up leaves them.
  settingsLoaded?: boolean;
  // The buddies the hub knows, by their ids.
  buddies?: Partial<Buddy>[];
  // The user's own profile.
  me?: OwnProfile | null;
}

export interface MountedHub {
  hub: () => MainWindowHub;
  unmount: () => void;
  // What the hub calls to sign out.
  onLogout: Mock<() => void>;
  // The session token stored when it was mounted ("" for none).
  token: string;
}

// The hub alone, set up as asked; its timers stop once the test ends.
export function mountHub(setUp: HubSetUp = {}): MountedHub {
  const { service, signedInAs, settingsLoaded, buddies, me } = setUp;
  if (signedInAs !== undefined) {
    if (!service) throw new Error("signing in takes the stand-in service");
    service.signIn(signedInAs);
  }
  const onLogout = vi.fn<() => void>();
  const { hub, unmount } = renderHub(onLogout);
  if (settingsLoaded) hub().settings.takeFile(hub().settings.current(), true);
  if (buddies) act(() => hub().roster.show(buddies as Buddy[], []));
  if (me !== undefined) act(() => hub().profile.show(me));
  return { hub, unmount, onLogout, token: localStorage.getItem("im_token") ?? "" };
}

// The hub of the user signed in through the service, with the profile and the buddy list loaded
// from it.
export async function signedInHub(
  service: TestService,
  userId: number,
): Promise<() => MainWindowHub> {
  const { hub } = mountHub({ service, signedInAs: userId });
  await act(async () => void (await hub().roster.refresh()));
  return hub;
}
