// Test helpers of the main window: a page with the fake host, the stand-in service in this
// process, and the main window rendered as the main root would.
import { act, render, renderHook, screen } from "@testing-library/react";
import { WebSocket as NodeWebSocket } from "ws";

import {
  desktopPlatformAdapter,
  i18n,
  initI18n,
  installHostBackend,
  setActiveLanguage,
  setPlatformAdapter,
  TranslationProvider,
} from "../foundation";
import { setHttpBaseForTests } from "../service/config";
import { createFakeHost, type FakeHost, installSoundRecorder } from "../testing";
import { type RunningService, startService } from "../../tests/service";
import { type MainWindowHub, setSocketSetupForTests } from "../hubCore";
import { MainWindow } from "./MainWindow";
import { useMainWindowState } from "./useMainWindowState";

export const SETTINGS_FILE = "/home/user/.local/share/im.nuvik/Nuvik/settings.json";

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

export interface TestService {
  service: RunningService;
  // "METHOD /path -> status", in the order the replies went out.
  requests(): string[];
  // Back to the demo data, with an empty request log.
  reset(): void;
  // Signs in as the user through the stored token, as the sign-in screen leaves it.
  signIn(userId: number): void;
  stop(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const lines: string[] = [];
  const service = await startService({
    port: 0,
    verbose: true,
    log: (line) => {
      if (/ -> \d{3}$/.test(line)) lines.push(line.replace(/\?.*(?= -> )/, ""));
    },
  });
  setHttpBaseForTests(service.url);
  // jsdom's own WebSocket cannot run inside the test environment; the Node one speaks the same.
  setSocketSetupForTests({
    url: service.wsUrl,
    open: (url) => new NodeWebSocket(url) as unknown as WebSocket,
  });
  return {
    service,
    requests: () => [...lines],
    reset() {
      service.control.reset();
      lines.length = 0;
    },
    signIn(userId) {
      localStorage.setItem("im_token", service.control.issueToken(userId));
    },
    async stop() {
      setHttpBaseForTests(undefined);
      setSocketSetupForTests(undefined);
      await service.stop();
    },
  };
}

// The buddy row whose text holds the name.
export function buddyRow(name: string): HTMLElement {
  const found = screen
    .getAllByRole("button")
    .find((button) => button.querySelector("strong")?.textContent?.includes(name));
  if (!found) throw new Error(`no buddy row for ${name}`);
  return found;
}

// Lets replies, file operations and timers of a few ms run.
export const settle = (ms = 20) =>
  act(() => new Promise<void>((resolve) => setTimeout(resolve, ms)));

// The next animation frame: the callbacks asked for before it have run.
export const animationFrame = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

export function renderMainWindow(onLogout: () => void = () => undefined) {
  return render(
    <TranslationProvider i18n={i18n}>
      <MainWindow onLogout={onLogout} />
    </TranslationProvider>,
  );
}

// The hub alone, with real state and references, for the operations that take it.
export function renderHub(onLogout: () => void = () => undefined) {
  const rendered = renderHook(() => useMainWindowState(onLogout));
  return {
    hub: (): MainWindowHub => rendered.result.current,
    unmount: rendered.unmount,
  };
}
