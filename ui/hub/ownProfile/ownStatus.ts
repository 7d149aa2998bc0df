// The user's own status: the chosen and the effective status, the status message that goes with
// it, the automatic away and the way back on activity, and the report of it all to the service.
import type { Settings } from "../../foundation";
import type { EffectiveStatus, MainWindowHub } from "../../hubCore";
import { asText } from "../../contract";

type StatusHub = Pick<MainWindowHub, "set" | "refs" | "connection" | "settings">;

export function statusMessageFor(settings: Settings, state: string): string {
  const presence = settings.presence;
  if (state === "away") return (asText(presence.awayMessage) || "Away").trim();
  if (state === "busy") return (asText(presence.busyMessage) || "Busy").trim();
  return asText(presence.onlineMessage).trim();
}

export function applyStatusMessage(hub: StatusHub, state: string): void {
  const note = statusMessageFor(hub.settings.current(), state);
  hub.refs.statusNoteRef.current = note;
  hub.set.setStatusNote(note);
}

// Only with an open socket; nothing is queued (every opened connection sends a fresh report).
export function sendPresenceReport(
  hub: StatusHub,
  state: EffectiveStatus,
  options: { nowPlaying?: string } = {},
): void {
  const { refs } = hub;
  hub.connection.send("PRESENCE_REPORT", {
    state,
    note: refs.statusNoteRef.current,
    nowPlaying: asText(options.nowPlaying ?? refs.nowPlayingRef.current).trim(),
  });
}

function becomeEffective(hub: StatusHub, state: EffectiveStatus): void {
  hub.refs.effectiveStatusRef.current = state;
  hub.set.setEffectiveStatus(state);
  applyStatusMessage(hub, state);
  sendPresenceReport(hub, state);
}

export function noteUserActivity(hub: StatusHub): void {
  const { refs } = hub;
  refs.lastActivityAtRef.current = Date.now();
  if (refs.statusRef.current === "auto" && refs.effectiveStatusRef.current !== "online") {
    becomeEffective(hub, "online");
  }
}

// Every 2 s: in the automatic mode, away once the idle time has passed.
export function checkAutoAway(hub: StatusHub): void {
  const { refs } = hub;
  if (refs.statusRef.current !== "auto") return;
  const idle = Date.now() - refs.lastActivityAtRef.current;
  if (idle >= refs.autoAwayMsRef.current && refs.effectiveStatusRef.current !== "away") {
    becomeEffective(hub, "away");
  }
}

const effectiveOf = (chosen: string): EffectiveStatus =>
  chosen === "online" || chosen === "away" ? chosen : "busy";

// The header's status selector.
export function changeStatus(hub: StatusHub, value: string): void {
  const { refs, set } = hub;
  refs.statusRef.current = value;
  set.setStatus(value);
  if (value === "auto") {
    refs.lastActivityAtRef.current = Date.now();
    becomeEffective(hub, "online");
  } else {
    becomeEffective(hub, effectiveOf(value));
  }
}

// The settings dialog's away message, trimmed; stored, and reported while away.
export function changeAwayMessage(hub: StatusHub, text: string): void {
  const { refs, set } = hub;
  set.setAwayMessage(text);
  hub.settings.update((settings) => ({
    ...settings,
    presence: { ...settings.presence, awayMessage: text },
  }));
  hub.settings.saveSoon();
  const chosen = refs.statusRef.current;
  const displayed = chosen === "auto" ? refs.effectiveStatusRef.current : chosen;
  if (displayed !== "away") return;
  const note = text.trim() || "Away";
  refs.statusNoteRef.current = note;
  set.setStatusNote(note);
  sendPresenceReport(hub, "away");
}

// The header's "now playing" line, trimmed; stored and reported.
export function changeNowPlaying(hub: StatusHub, text: string): void {
  const { refs, set } = hub;
  refs.nowPlayingRef.current = text;
  set.setNowPlayingText(text);
  hub.settings.update((settings) => ({
    ...settings,
    profile: { ...settings.profile, nowPlayingText: text },
  }));
  hub.settings.saveSoon();
  sendPresenceReport(hub, refs.effectiveStatusRef.current, { nowPlaying: text });
}
