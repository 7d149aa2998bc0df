// The main window as one object: the view values of a render (the page redraws when one is set),
// their setters, the text lookup, the sign-out, and the owners of its concerns, which hold their
// state and timers and offer operations on them.
import type { Connection } from "./connection";
import type { Notices } from "./notices";
import type { OwnStatus } from "./ownStatus";
import type { PageWatch } from "./pageWatch";
import type { Presence } from "./presence";
import type { OwnProfileStore } from "./profile";
import type { Reauthentication } from "./reauth";
import type { Roster } from "./roster";
import type { SettingsStore } from "./settings";
import type { OtherWindows } from "./windows";
import type { Interval, Timer } from "./timers";
import type { MainWindowView, ViewSetters } from "./view";

import type { Translate } from "../foundation";
import type { HistoryStore } from "../history";

export type { Interval, Timer };

// Each concern of the main window, with its state and timers inside; made once per view.
export interface MainWindowOwners {
  // The realtime connection: its socket, reconnects and wake checks.
  connection: Connection;
  // The settings file's values and their saves.
  settings: SettingsStore;
  // The day files of the one-to-one conversations, their caches and write chains.
  history: HistoryStore;
  // The own status, its message, the automatic away and the presence report.
  status: OwnStatus;
  // The buddies and the pending requests, and their refreshes.
  roster: Roster;
  // The re-authentication dialog's state.
  reauth: Reauthentication;
  // Everybody's presence, and the updates not drawn yet.
  presence: Presence;
  // The error banner and the short notice.
  notices: Notices;
  // The own profile, its user id and the avatar's tile.
  profile: OwnProfileStore;
  // The taskbar attention's pace, the group sessions and the links of the other windows.
  windows: OtherWindows;
  // The listeners the start-up puts on the page.
  page: PageWatch;
}

export interface MainWindowHub extends MainWindowOwners {
  // The values of the render that made this object. Callbacks created once read latest() instead.
  view: MainWindowView;
  set: ViewSetters;
  // Always the latest view values.
  latest(): MainWindowView;
  translate: Translate;
  onLogout: () => void;
}
