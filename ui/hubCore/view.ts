// The main window's view values (the page redraws when one is set) and their setters.
import type { Dispatch, SetStateAction } from "react";

import type { PresenceMap } from "../buddies";
import type { Language } from "../foundation";
import type { Buddy, ErrorOptions, OwnProfile, PendingRequest } from "../service";

// "auto", "online", "away" or "busy"; a stored default status is taken unchanged.
export type ChosenStatus = string;
export type EffectiveStatus = "online" | "away" | "busy";

// Buddy user id (as key text) -> number of unread messages.
export type UnreadCounts = Record<string, number>;

export interface KeptError {
  err: unknown;
  opts: ErrorOptions | undefined;
}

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

// The values an owner keeps in step with its own state: only that owner sets them.
export const OWNED_VIEW_VALUES = [
  "me",
  "avatarSrc",
  "statusNote",
  "awayMessage",
  "nowPlayingText",
  "status",
  "effectiveStatus",
  "buddies",
  "pending",
  "presence",
  "errorText",
  "toastText",
  "reauthOpen",
  "reauthReason",
  "reauthError",
] as const satisfies readonly (keyof MainWindowView)[];
export type OwnedViewValue = (typeof OWNED_VIEW_VALUES)[number];

// The setters of the other values: the view's own (the dialogs, the search, the fields typed).
export type ViewSetters = Omit<MainWindowSetters, `set${Capitalize<OwnedViewValue>}`>;
