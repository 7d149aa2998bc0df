// Taskbar attention: every window of the client flashes when something arrives while none of
// them has the focus, at most once in 1,200 ms; the main window's focus and a chat window's
// "activity:clear" reset it.
import {
  allWindows,
  currentWindow,
  isWindowFocused,
  listenEvent,
  requestWindowAttention,
  watchWindowFocus,
  type WindowHandle,
} from "../foundation";
import type { MainWindowHub } from "../hubCore";
import { ACTIVITY_CLEAR_EVENT, collectListenerStops } from "../contract";

type AttentionHub = Pick<MainWindowHub, "windows">;

async function clientWindows(): Promise<WindowHandle[]> {
  try {
    return await allWindows();
  } catch {
    return [currentWindow()];
  }
}

async function flashAll(hub: AttentionHub): Promise<void> {
  const windows = await clientWindows();
  const focused = await Promise.all(
    windows.map((window) =>
      isWindowFocused(window).then(
        (answer) => answer === true,
        () => false,
      ),
    ),
  );
  if (focused.includes(true)) return;
  // No wait between the check and the assignment: of calls close together only one flashes.
  const now = Date.now();
  if (!hub.windows.attention.take(now)) return;
  for (const window of windows) {
    await requestWindowAttention(window, "critical").catch(() => undefined);
  }
}

// Returns at once; the request runs in the background and never fails.
export function requestAttention(hub: AttentionHub): void {
  flashAll(hub).catch(() => undefined);
}

// Stops the request on the main window only; the next request is not held back.
export function resetAttention(hub: AttentionHub): void {
  hub.windows.attention.reset();
  try {
    requestWindowAttention(currentWindow(), null).catch(() => undefined);
  } catch {
    // nothing to stop
  }
}

// The reset at mount, on every focus of the main window and on "activity:clear". The result
// removes the watchers, also those whose registration is still running.
export function installAttentionReset(hub: AttentionHub): () => void {
  const listeners = collectListenerStops();
  const { keep } = listeners;
  try {
    const main = currentWindow();
    isWindowFocused(main).then(
      (focused) => {
        if (focused === true && !listeners.stopped) resetAttention(hub);
      },
      () => undefined,
    );
    watchWindowFocus(main, (focused) => {
      if (focused) resetAttention(hub);
    }).then(keep, () => undefined);
    listenEvent(ACTIVITY_CLEAR_EVENT, () => resetAttention(hub), { target: main.label }).then(
      keep,
      () => undefined,
    );
  } catch {
    // no host: nothing to watch
  }
  return () => listeners.stopAll();
}
