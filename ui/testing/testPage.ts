// A window's page under the fake host: English texts, no sound, an empty local storage; and the
// waits that view tests take.
import { act } from "@testing-library/react";

import {
  desktopPlatformAdapter,
  initI18n,
  installHostBackend,
  setActiveLanguage,
  setPlatformAdapter,
  type Settings,
} from "../foundation";
import { createFakeHost, type FakeHost } from "./fakeHost";
import { installSoundRecorder } from "./soundRecorder";

export const SETTINGS_FILE = "/home/user/.local/share/im.nuvik/Nuvik/settings.json";

// The settings file as the page's host holds it (null while there is none).
export const fileSettings = (page: TestPage): Settings =>
  JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "null") as Settings;

export interface TestPage {
  host: FakeHost;
  close(): void;
}

// The main window's page: fake host, English texts, no sound.
export function openTestPage(): TestPage {
  initI18n("en");
  setActiveLanguage("en");
  const host = createFakeHost();
  installHostBackend(host.window("main"));
  setPlatformAdapter(desktopPlatformAdapter);
  const sounds = installSoundRecorder();
  localStorage.clear();
  return {
    host,
    close() {
      window.__im_cleanup__ = null;
      installHostBackend(undefined);
      sounds.uninstall();
      localStorage.clear();
    },
  };
}

// Lets replies, file operations and timers of a few ms run.
export const settle = (ms = 20) =>
  act(() => new Promise<void>((resolve) => setTimeout(resolve, ms)));

// The next animation frame: the callbacks asked for before it have run.
export const animationFrame = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
