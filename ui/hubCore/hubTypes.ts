// The main window's state as one object: view values (redraw when set), their setters, and the
// references that timers, socket handlers and listeners read and write.
import type { Connection } from "./connection";
import type { GroupSessions } from "./groupSessions";
import type { Notices } from "./notices";
import type { OwnStatus } from "./ownStatus";
import type { Presence } from "./presence";
import type { OwnProfileStore } from "./profile";
import type { Reauthentication } from "./reauth";
import type { Roster } from "./roster";
import type { SettingsStore } from "./settings";
import type { Interval, Timer } from "./timers";
import type { MainWindowSetters, MainWindowView } from "./view";
import type { RefObject } from "react";

import type { Translate } from "../foundation";
import type { HistoryStore } from "../history";

export type * from "./view";
export type { Interval, Timer };

// The listeners the start-up sequence puts on the page, kept for the teardown.
export interface PageListeners {
  activity: () => void;
  visibility: () => void;
  beforeUnload: () => void;
  pageHide: () => void;
}

export interface MainWindowRefs {
  lastAttentionAtRef: RefObject<number>;
  prevPendingCountRef: RefObject<number | null>;
  prevBuddyCountRef: RefObject<number | null>;
  pageListenersRef: RefObject<PageListeners | null>;
  closeWatchStopRef: RefObject<(() => void) | null>;
  tornDownRef: RefObject<boolean>;
  groupSessionsRef: RefObject<GroupSessions>;
}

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
}

export interface MainWindowHub extends MainWindowOwners {
  // The values of the render that made this object. Callbacks created once read latest() instead.
  view: MainWindowView;
  set: MainWindowSetters;
  refs: MainWindowRefs;
  // Always the latest view values.
  latest(): MainWindowView;
  translate: Translate;
  onLogout: () => void;
}
