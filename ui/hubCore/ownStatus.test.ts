import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS } from "../foundation";
import { createOwnStatus, type OwnStatus } from "./ownStatus";
import { createSettingsStore, type SettingsStore } from "./settings";

let settings: SettingsStore;
let sent: { type: string; data: object }[];
let shown: Record<string, unknown>;
let status: OwnStatus;

beforeEach(() => {
  vi.useFakeTimers();
  settings = createSettingsStore();
  settings.takeFile(
    { ...DEFAULT_SETTINGS, presence: { ...DEFAULT_SETTINGS.presence, busyMessage: " On a call " } },
    true,
  );
  vi.spyOn(settings, "saveSoon").mockImplementation(() => undefined);
  sent = [];
  shown = {};
  const setter = (name: string) => (value: unknown) => void (shown[name] = value);
  status = createOwnStatus({
    settings,
    connection: {
      send: (type, data = {}) => {
        sent.push({ type, data });
        return true;
      },
    },
    set: {
      setStatus: setter("status"),
      setEffectiveStatus: setter("effective"),
      setStatusNote: setter("note"),
      setNowPlayingText: setter("nowPlaying"),
      setAwayMessage: setter("awayMessage"),
    },
  });
});

afterEach(() => {
  status.stop();
  vi.useRealTimers();
});

const states = () => sent.map((frame) => (frame.data as { state: string }).state);

describe("the automatic away", () => {
  it("turns away once the idle time has passed, checked every 2 s, and back on activity", () => {
    status.restore({ chosen: "auto", autoAwayMs: 60_000, awayMessage: "", nowPlaying: "" });
    status.watchAutoAway();
    vi.advanceTimersByTime(58_000);
    expect(states()).toEqual([]);
    vi.advanceTimersByTime(2_000);
    expect(states()).toEqual(["away"]);
    expect(shown).toMatchObject({ effective: "away", note: "AFK" });
    vi.advanceTimersByTime(60_000);
    expect(states()).toEqual(["away"]);
    status.noteActivity();
    status.noteActivity();
    expect(states()).toEqual(["away", "online"]);
  });

  it("never turns a chosen status away", () => {
    status.change("busy");
    status.watchAutoAway();
    vi.advanceTimersByTime(3_600_000);
    status.noteActivity();
    expect(states()).toEqual(["busy"]);
  });

  it("stops with the view, its check with it", () => {
    status.watchAutoAway();
    status.stop();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("the status message", () => {
  it("is the effective status's in the report, and the displayed status's afterwards", () => {
    status.change("dnd");
    expect(sent).toEqual([
      { type: "PRESENCE_REPORT", data: { state: "busy", note: "On a call", nowPlaying: "" } },
    ]);
    expect(status.inspect()).toMatchObject({ chosen: "dnd", effective: "busy", note: "" });
  });

  it("follows a changed away message only while away", () => {
    status.changeAwayMessage("Lunch");
    expect(sent).toEqual([]);
    status.change("away");
    status.changeAwayMessage("  ");
    expect(status.inspect().note).toBe("Away");
    expect(sent.at(-1)?.data).toEqual({ state: "away", note: "Away", nowPlaying: "" });
    expect(settings.current().presence.awayMessage).toBe("  ");
  });
});

describe("now playing", () => {
  it("is kept as typed, stored, and reported trimmed", () => {
    status.changeNowPlaying("  So What ");
    expect(status.inspect().nowPlaying).toBe("  So What ");
    expect(settings.current().profile.nowPlayingText).toBe("  So What ");
    expect(settings.saveSoon).toHaveBeenCalledTimes(1);
    expect(sent.at(-1)?.data).toEqual({ state: "online", note: "", nowPlaying: "So What" });
  });
});
