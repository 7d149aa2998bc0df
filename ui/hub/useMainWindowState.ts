// Every view value and reference of the main window, created in one fixed order, as one hub.
import {
  type ChosenStatus,
  createGroupSessions,
  type EffectiveStatus,
  type KeptError,
  type MainWindowHub,
  type MainWindowRefs,
  type MainWindowSetters,
  type MainWindowView,
  type PageListeners,
  type Timer,
  type UnreadCounts,
} from "../hubCore";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";

import { EMPTY_PRESENCE, type PresenceMap } from "../buddies";
import {
  activeLanguage,
  type Language,
  normalizeLanguage,
  type Translate,
  useTranslator,
} from "../foundation";
import type { Buddy, OwnProfile, PendingRequest } from "../service";
import { createMainWindowOwners } from "./mainWindowOwners";

export function useMainWindowState(onLogout: () => void): MainWindowHub {
  const [me, setMe] = useState<OwnProfile | null>(null);
  const [avatarSrc, setAvatarSrc] = useState("");
  const [statusNote, setStatusNote] = useState("");
  const [awayMessage, setAwayMessage] = useState("");
  const [nowPlayingText, setNowPlayingText] = useState("");
  const [buddies, setBuddies] = useState<Buddy[]>([]);
  const [pending, setPending] = useState<PendingRequest[]>([]);
  const buddiesByIdRef = useRef(new Map<number, Buddy>());
  const [presence, setPresence] = useState<PresenceMap>(EMPTY_PRESENCE);
  const [loading, setLoading] = useState(true);
  const [errorText, setErrorText] = useState<string | null>(null);
  const [toastText, setToastText] = useState<string | null>(null);
  const toastTimerRef = useRef<Timer | null>(null);
  const lastErrorRef = useRef<KeptError | null>(null);
  const [status, setStatus] = useState<ChosenStatus>("auto");
  const [effectiveStatus, setEffectiveStatus] = useState<EffectiveStatus>("online");
  const [unreadCounts, setUnreadCounts] = useState<UnreadCounts>({});
  const lastAttentionAtRef = useRef(0);
  const [query, setQuery] = useState("");
  const prevPendingCountRef = useRef<number | null>(null);
  const prevBuddyCountRef = useRef<number | null>(null);
  const refreshTimerRef = useRef<Timer | null>(null);
  const refreshInFlightRef = useRef<Promise<PendingRequest[]> | null>(null);
  const refreshAgainRef = useRef(false);
  const [addBuddyOpen, setAddBuddyOpen] = useState(false);
  const [addBuddyInput, setAddBuddyInput] = useState("");
  const [pendingOpen, setPendingOpen] = useState(false);
  const [language, setLanguage] = useState<Language>(() => normalizeLanguage(activeLanguage()));
  const [reauthOpen, setReauthOpen] = useState(false);
  const [reauthEmail, setReauthEmail] = useState("");
  const [reauthPassword, setReauthPassword] = useState("");
  const [reauthError, setReauthError] = useState("");
  const [reauthReason, setReauthReason] = useState("");
  const [reauthLoading, setReauthLoading] = useState(false);

  // Beyond the list: the guards of the settings file and what the start-up puts on the page.
  const pageListenersRef = useRef<PageListeners | null>(null);
  const closeWatchStopRef = useRef<(() => void) | null>(null);
  const tornDownRef = useRef(false);
  const groupSessionsRef = useRef(createGroupSessions());

  const view: MainWindowView = {
    me,
    avatarSrc,
    statusNote,
    awayMessage,
    nowPlayingText,
    buddies,
    pending,
    presence,
    loading,
    errorText,
    toastText,
    status,
    effectiveStatus,
    unreadCounts,
    query,
    addBuddyOpen,
    addBuddyInput,
    pendingOpen,
    language,
    reauthOpen,
    reauthEmail,
    reauthPassword,
    reauthError,
    reauthReason,
    reauthLoading,
  };
  const viewRef = useRef(view);
  useLayoutEffect(() => {
    viewRef.current = view;
  });

  const set: MainWindowSetters = useMemo(
    () => ({
      setMe,
      setAvatarSrc,
      setStatusNote,
      setAwayMessage,
      setNowPlayingText,
      setBuddies,
      setPending,
      setPresence,
      setLoading,
      setErrorText,
      setToastText,
      setStatus,
      setEffectiveStatus,
      setUnreadCounts,
      setQuery,
      setAddBuddyOpen,
      setAddBuddyInput,
      setPendingOpen,
      setLanguage,
      setReauthOpen,
      setReauthEmail,
      setReauthPassword,
      setReauthError,
      setReauthReason,
      setReauthLoading,
    }),
    [],
  );

  const refs: MainWindowRefs = useMemo(
    () => ({
      buddiesByIdRef,
      toastTimerRef,
      lastErrorRef,
      lastAttentionAtRef,
      prevPendingCountRef,
      prevBuddyCountRef,
      refreshTimerRef,
      refreshInFlightRef,
      refreshAgainRef,
      pageListenersRef,
      closeWatchStopRef,
      tornDownRef,
      groupSessionsRef,
    }),
    [],
  );

  // Stable, and always the latest lookup and log-out.
  const t = useTranslator();
  const latest = useRef({ t, onLogout });
  useLayoutEffect(() => {
    latest.current = { t, onLogout };
  });
  const translate: Translate = useCallback((key, values) => latest.current.t(key, values), []);
  const logOut = useCallback(() => latest.current.onLogout(), []);
  const latestView = useCallback(() => viewRef.current, []);

  const base = { set, refs, latest: latestView, translate, onLogout: logOut };
  const [owners] = useState(() => createMainWindowOwners(() => base));
  return { view, ...base, ...owners };
}
