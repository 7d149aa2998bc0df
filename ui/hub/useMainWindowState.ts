// The main window's view values and setters, and the owners of its concerns, as one hub.
import {
  type MainWindowHub,
  type MainWindowSetters,
  type MainWindowView,
  OWNED_VIEW_VALUES,
  type ViewSetters,
} from "../hubCore";
import {
  type Dispatch,
  type SetStateAction,
  useCallback,
  useLayoutEffect,
  useRef,
  useState,
} from "react";

import { EMPTY_PRESENCE } from "../buddies";
import { activeLanguage, normalizeLanguage, type Translate, useTranslator } from "../foundation";
import { createMainWindowOwners } from "./mainWindowOwners";

const initialView = (): MainWindowView => ({
  me: null,
  avatarSrc: "",
  statusNote: "",
  awayMessage: "",
  nowPlayingText: "",
  buddies: [],
  pending: [],
  presence: EMPTY_PRESENCE,
  loading: true,
  errorText: null,
  toastText: null,
  status: "auto",
  effectiveStatus: "online",
  unreadCounts: {},
  query: "",
  addBuddyOpen: false,
  addBuddyInput: "",
  pendingOpen: false,
  language: normalizeLanguage(activeLanguage()),
  reauthOpen: false,
  reauthEmail: "",
  reauthPassword: "",
  reauthError: "",
  reauthReason: "",
  reauthLoading: false,
});

const setterName = (key: keyof MainWindowView) => `set${key[0]?.toUpperCase()}${key.slice(1)}`;

// One setter per value; a value set to what it is already leaves the view as it was.
function settersOf(
  view: MainWindowView,
  setView: Dispatch<SetStateAction<MainWindowView>>,
): MainWindowSetters {
  const setterOf = (key: keyof MainWindowView) => (action: SetStateAction<unknown>) =>
    setView((current) => {
      const next = typeof action === "function" ? action(current[key]) : action;
      return Object.is(next, current[key]) ? current : { ...current, [key]: next };
    });
  const keys = Object.keys(view) as (keyof MainWindowView)[];
  return Object.fromEntries(
    keys.map((key) => [setterName(key), setterOf(key)]),
  ) as MainWindowSetters;
}

// The setters of the values no owner keeps.
function viewSettersOf(all: MainWindowSetters): ViewSetters {
  const owned = new Set<string>(OWNED_VIEW_VALUES.map(setterName));
  return Object.fromEntries(
    Object.entries(all).filter(([name]) => !owned.has(name)),
  ) as ViewSetters;
}

export function useMainWindowState(onLogout: () => void): MainWindowHub {
  const [view, setView] = useState(initialView);
  const viewRef = useRef(view);
  useLayoutEffect(() => {
    viewRef.current = view;
  });

  // Stable, and always the latest lookup and log-out.
  const t = useTranslator();
  const latest = useRef({ t, onLogout });
  useLayoutEffect(() => {
    latest.current = { t, onLogout };
  });
  const translate: Translate = useCallback((key, values) => latest.current.t(key, values), []);
  const logOut = useCallback(() => latest.current.onLogout(), []);
  const latestView = useCallback(() => viewRef.current, []);

  const made = { latest: latestView, translate, onLogout: logOut };
  const [members] = useState(() => {
    const setters = settersOf(initialView(), setView);
    const base = { ...made, set: viewSettersOf(setters) };
    return { ...base, ...createMainWindowOwners(() => base, setters) };
  });
  return { view, ...members };
}
