// The user's own status: the chosen and the effective status, the status message that goes with
// it, the automatic away and the way back on activity, the "now playing" line, and the report of
// it all to the service. The values live here; the view is told of every change.
import type { Settings } from "../foundation";
import { asText } from "../contract";
import type { Connection } from "./connection";
import { AUTO_AWAY_CHECK_MS, DEFAULT_AUTO_AWAY_MINUTES } from "./constants";
import type { ChosenStatus, EffectiveStatus, MainWindowSetters } from "./view";
import type { SettingsStore } from "./settings";
import type { Interval } from "./timers";

export function statusMessageFor(settings: Settings, state: string): string {
  const presence = settings.presence;
  if (state === "away") return (asText(presence.awayMessage) || "Away").trim();
  if (state === "busy") return (asText(presence.busyMessage) || "Busy").trim();
  return asText(presence.onlineMessage).trim();
}

export const displayedStatus = (status: ChosenStatus, effective: EffectiveStatus): string =>
  status === "auto" ? effective : status;

const effectiveOf = (chosen: string): EffectiveStatus =>
  chosen === "online" || chosen === "away" ? chosen : "busy";

const EFFECTIVE = new Set<string>(["online", "away", "busy"]);

// What the settings file gave at start-up.
export interface StoredStatus {
  chosen: ChosenStatus;
  autoAwayMs: number;
  awayMessage: string;
  nowPlaying: string;
}

export interface OwnStatusState {
  chosen: ChosenStatus;
  effective: EffectiveStatus;
  note: string;
  nowPlaying: string;
  lastActivityAt: number;
  autoAwayMs: number;
}

export interface OwnStatus {
  restore(stored: StoredStatus): void;
  // The header's status selector.
  change(value: ChosenStatus): void;
  // The settings dialog's away message; stored, and reported while away.
  changeAwayMessage(text: string): void;
  // The header's "now playing" line; stored and reported (trimmed).
  changeNowPlaying(text: string): void;
  // The user did something: back to online in the automatic mode.
  noteActivity(): void;
  // In the automatic mode, away once the idle time has passed.
  checkAutoAway(): void;
  // Checks every 2 s from now on.
  watchAutoAway(): void;
  // Only with an open socket; nothing is queued (every opened connection sends a fresh report).
  report(): void;
  stop(): void;
  // For the tests.
  inspect(): OwnStatusState;
}

type StatusSetters = Pick<
  MainWindowSetters,
  "setStatus" | "setEffectiveStatus" | "setStatusNote" | "setNowPlayingText" | "setAwayMessage"
>;

export interface OwnStatusDeps {
  settings: SettingsStore;
  connection: Pick<Connection, "send">;
  set: StatusSetters;
}

export function createOwnStatus({ settings, connection, set }: OwnStatusDeps): OwnStatus {
  let chosen: ChosenStatus = "auto";
  let effective: EffectiveStatus = "online";
  let note = "";
  let nowPlaying = "";
  let lastActivityAt = Date.now();
  let autoAwayMs = DEFAULT_AUTO_AWAY_MINUTES * 60_000;
  let autoAwayTimer: Interval | null = null;
  // The pair whose status message is shown: after a change of either status, the message of the
  // displayed one.
  let shownPair = `${chosen}/${effective}`;

  function showNote(text: string): void {
    note = text;
    set.setStatusNote(text);
  }

  function showDisplayedNote(): void {
    const pair = `${chosen}/${effective}`;
    if (pair === shownPair) return;
    shownPair = pair;
    showNote(statusMessageFor(settings.current(), displayedStatus(chosen, effective)));
  }

  function report(): void {
    connection.send("PRESENCE_REPORT", { state: effective, note, nowPlaying: nowPlaying.trim() });
  }

  function setEffective(state: EffectiveStatus): void {
    effective = state;
    set.setEffectiveStatus(state);
  }

  function becomeEffective(state: EffectiveStatus): void {
    setEffective(state);
    showNote(statusMessageFor(settings.current(), state));
    report();
    showDisplayedNote();
  }

  function checkAutoAway(): void {
    if (chosen !== "auto") return;
    const idle = Date.now() - lastActivityAt;
    if (idle >= autoAwayMs && effective !== "away") becomeEffective("away");
  }

  return {
    restore(stored) {
      autoAwayMs = stored.autoAwayMs;
      set.setAwayMessage(stored.awayMessage);
      nowPlaying = stored.nowPlaying;
      set.setNowPlayingText(stored.nowPlaying);
      chosen = stored.chosen;
      set.setStatus(chosen);
      setEffective(EFFECTIVE.has(chosen) ? (chosen as EffectiveStatus) : "online");
      showNote(statusMessageFor(settings.current(), effective));
      showDisplayedNote();
    },
    change(value) {
      chosen = value;
      set.setStatus(value);
      if (value === "auto") {
        lastActivityAt = Date.now();
        becomeEffective("online");
      } else {
        becomeEffective(effectiveOf(value));
      }
    },
    changeAwayMessage(text) {
      set.setAwayMessage(text);
      settings.update((current) => ({
        ...current,
        presence: { ...current.presence, awayMessage: text },
      }));
      settings.saveSoon();
      if (displayedStatus(chosen, effective) !== "away") return;
      showNote(text.trim() || "Away");
      report();
    },
    changeNowPlaying(text) {
      nowPlaying = text;
      set.setNowPlayingText(text);
      settings.update((current) => ({
        ...current,
        profile: { ...current.profile, nowPlayingText: text },
      }));
      settings.saveSoon();
      report();
    },
    noteActivity() {
      lastActivityAt = Date.now();
      if (chosen === "auto" && effective !== "online") becomeEffective("online");
    },
    checkAutoAway,
    watchAutoAway() {
      if (autoAwayTimer !== null) clearInterval(autoAwayTimer);
      autoAwayTimer = setInterval(checkAutoAway, AUTO_AWAY_CHECK_MS);
    },
    report,
    stop() {
      if (autoAwayTimer !== null) clearInterval(autoAwayTimer);
      autoAwayTimer = null;
    },
    inspect: () => ({ chosen, effective, note, nowPlaying, lastActivityAt, autoAwayMs }),
  };
}
