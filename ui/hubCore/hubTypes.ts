// The main window's state as one object: view values (redraw when set), their setters, and the
// references that timers, socket handlers and listeners read and write.
import type { Connection } from "./connection";
import type { GroupSessions } from "./groupSessions";
import type { SettingsStore } from "./settings";
import type { Interval, Timer } from "./timers";
import type { Dispatch, RefObject, SetStateAction } from "react";

import type { PresenceMap } from "../buddies";
import type { Language, Translate } from "../foundation";
import type { Buddy, ErrorOptions, OwnProfile, PendingRequest } from "../service";
import type { HistoryStore } from "../history";

// "auto", "online", "away" or "busy"; a stored default status is taken unchanged.
export type ChosenStatus = string;
export type EffectiveStatus = "online" | "away" | "busy";

// Buddy user id (as key text) -> number of unread messages.
export type UnreadCounts = Record<string, number>;

export interface KeptError {
  err: unknown;
  opts: ErrorOptions | undefined;
}

export type { Interval, Timer };

export interface MainWindowView {
  me: OwnProfile | null;
  avatarSrc: string;
  statusNote: string;
  awayMessage: string;
  nowPlayingText: string;
  buddies: Buddy[];
  pending: PendingRequest[];
  presence: PresenceMap;
  loading: boolean;
  errorText: string | null;
  toastText: string | null;
  status: ChosenStatus;
  effectiveStatus: EffectiveStatus;
  unreadCounts: UnreadCounts;
  query: string;
  addBuddyOpen: boolean;
  addBuddyInput: string;
  pendingOpen: boolean;
  language: Language;
  reauthOpen: boolean;
  reauthEmail: string;
  reauthPassword: string;
  reauthError: string;
  reauthReason: string;
  reauthLoading: boolean;
}

type Setter<T> = Dispatch<SetStateAction<T>>;

// `set` plus the value's name: setMe, setErrorText, ...
export type MainWindowSetters = {
  [K in keyof MainWindowView as `set${Capitalize<K & string>}`]: Setter<MainWindowView[K]>;
};

// The listeners the start-up sequence puts on the page, kept for the teardown.
export interface PageListeners {
  activity: () => void;
  visibility: () => void;
  beforeUnload: () => void;
  pageHide: () => void;
}

export interface MainWindowRefs {
  avatarObjectUrlRef: RefObject<string>;
  statusNoteRef: RefObject<string>;
  nowPlayingRef: RefObject<string>;
  buddiesByIdRef: RefObject<Map<number, Buddy>>;
  presenceRef: RefObject<PresenceMap>;
  toastTimerRef: RefObject<Timer | null>;
  lastErrorRef: RefObject<KeptError | null>;
  lastAttentionAtRef: RefObject<number>;
  prevPendingCountRef: RefObject<number | null>;
  prevBuddyCountRef: RefObject<number | null>;
  statusRef: RefObject<ChosenStatus>;
  effectiveStatusRef: RefObject<EffectiveStatus>;
  lastActivityAtRef: RefObject<number>;
  autoAwayTimerRef: RefObject<Interval | null>;
  autoAwayMsRef: RefObject<number>;
  myUserIdRef: RefObject<number>;
  refreshTimerRef: RefObject<Timer | null>;
  refreshInFlightRef: RefObject<Promise<PendingRequest[]> | null>;
  refreshAgainRef: RefObject<boolean>;
  reauthOpenRef: RefObject<boolean>;
  reauthLastErrorRef: RefObject<KeptError | null>;
  pageListenersRef: RefObject<PageListeners | null>;
  closeWatchStopRef: RefObject<(() => void) | null>;
  tornDownRef: RefObject<boolean>;
  groupSessionsRef: RefObject<GroupSessions>;
}

export interface MainWindowHub {
  // The values of the render that made this object. Callbacks created once read latest() instead.
  view: MainWindowView;
  set: MainWindowSetters;
  refs: MainWindowRefs;
  // Always the latest view values.
  latest(): MainWindowView;
  translate: Translate;
  onLogout: () => void;
  // The realtime connection: its socket, reconnects and wake checks.
  connection: Connection;
  // The settings file's values and their saves.
  settings: SettingsStore;
  // The day files of the one-to-one conversations, their caches and write chains.
  history: HistoryStore;
}
