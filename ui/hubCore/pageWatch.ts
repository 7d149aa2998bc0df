// What the start-up puts on the page for the main window's view: the unload, visibility and
// activity listeners and the watch of the window's close request, until the view goes.
import { currentWindow, watchCloseRequest } from "../foundation";
import { ACTIVITY_EVENTS } from "./constants";

export interface PageListeners {
  activity: () => void;
  visibility: () => void;
  beforeUnload: () => void;
  pageHide: () => void;
}

export interface PageWatch {
  // `onCloseRequest` runs before the window is destroyed.
  install(listeners: PageListeners, onCloseRequest: () => Promise<void>): void;
  // Everything installed comes off, also a close watch whose registration is still running.
  stop(): void;
}

const ignoreFailure = (remove: () => void) => {
  try {
    remove();
  } catch {
    // nothing to remove
  }
};

export function createPageWatch(): PageWatch {
  let installed: PageListeners | null = null;
  let stopCloseWatch: (() => void) | null = null;
  let stopped = false;

  return {
    install(listeners, onCloseRequest) {
      installed = listeners;
      window.addEventListener("beforeunload", listeners.beforeUnload);
      window.addEventListener("pagehide", listeners.pageHide);
      watchCloseRequest(currentWindow(), onCloseRequest).then(
        (stop) => {
          if (stopped) stop();
          else stopCloseWatch = stop;
        },
        () => undefined,
      );
      document.addEventListener("visibilitychange", listeners.visibility);
      for (const name of ACTIVITY_EVENTS) {
        window.addEventListener(name, listeners.activity, { passive: true });
      }
    },
    stop() {
      stopped = true;
      const listeners = installed;
      installed = null;
      if (listeners) {
        for (const name of ACTIVITY_EVENTS) {
          ignoreFailure(() => window.removeEventListener(name, listeners.activity));
        }
        ignoreFailure(() => document.removeEventListener("visibilitychange", listeners.visibility));
        ignoreFailure(() => window.removeEventListener("beforeunload", listeners.beforeUnload));
        ignoreFailure(() => window.removeEventListener("pagehide", listeners.pageHide));
      }
      const stop = stopCloseWatch;
      stopCloseWatch = null;
      if (stop) ignoreFailure(stop);
    },
  };
}
