// What the main window's view removes when it goes away (sign-out), in this order.
import { ACTIVITY_EVENTS, type MainWindowHub, type MainWindowOwners } from "../hubCore";

declare global {
  interface Window {
    // The teardown of the mounted main window, once its start-up has finished.
    __im_cleanup__?: (() => void) | null;
  }
}

const ignoreFailure = (remove: () => void) => {
  try {
    remove();
  } catch {
    // nothing to remove
  }
};

export function teardown(hub: Pick<MainWindowHub, "refs"> & MainWindowOwners): void {
  const { refs } = hub;
  refs.tornDownRef.current = true;
  hub.connection.stop();

  // A save that had not fired yet is dropped.
  hub.settings.stop();

  hub.status.stop();

  hub.roster.stop();
  hub.reauth.stop();

  hub.presence.stop();

  hub.notices.stop();

  const listeners = refs.pageListenersRef.current;
  if (listeners) {
    for (const name of ACTIVITY_EVENTS) {
      ignoreFailure(() => window.removeEventListener(name, listeners.activity));
    }
    ignoreFailure(() => document.removeEventListener("visibilitychange", listeners.visibility));
    ignoreFailure(() => window.removeEventListener("beforeunload", listeners.beforeUnload));
    ignoreFailure(() => window.removeEventListener("pagehide", listeners.pageHide));
    refs.pageListenersRef.current = null;
  }
  const stopCloseWatch = refs.closeWatchStopRef.current;
  refs.closeWatchStopRef.current = null;
  if (stopCloseWatch) ignoreFailure(stopCloseWatch);

  hub.profile.stop();
}
