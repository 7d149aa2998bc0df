// What the main window's view removes when it goes away (sign-out): each owner stops, its timers
// cleared and its page listeners removed.
import type { MainWindowOwners } from "../hubCore";

declare global {
  interface Window {
    // The teardown of the mounted main window, once its start-up has finished.
    __im_cleanup__?: (() => void) | null;
  }
}

export function teardown(hub: MainWindowOwners): void {
  hub.connection.stop();
  // A save that had not fired yet is dropped.
  hub.settings.stop();
  hub.status.stop();
  hub.roster.stop();
  hub.reauth.stop();
  hub.presence.stop();
  hub.notices.stop();
  hub.page.stop();
  hub.profile.stop();
}
