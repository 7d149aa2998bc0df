import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { PresenceMap } from "../buddies";
import { createPresence, type Presence, PRESENCE_FALLBACK_MS } from "./presence";

let drawn: PresenceMap[];
let presence: Presence;

const entry = (state: string) => ({ state, note: "", nowPlaying: "", avatarVersion: 0 });
const states = (map: PresenceMap) => [...map].map(([id, info]) => [id, info.state]);

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"],
  });
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  drawn = [];
  presence = createPresence({
    setPresence: (map) => void drawn.push(map as PresenceMap),
  });
});

afterEach(() => {
  presence.stop();
  vi.useRealTimers();
});

describe("updates", () => {
  it("are known at once and drawn together at the next frame, the last of a user winning", () => {
    presence.queue(2, entry("away"));
    presence.queue(3, entry("busy"));
    presence.queue(2, entry("online"));
    expect(states(presence.current())).toEqual([
      [2, "online"],
      [3, "busy"],
    ]);
    expect(drawn).toEqual([]);
    vi.advanceTimersToNextFrame();
    expect(drawn).toHaveLength(1);
    expect(drawn[0]).toBe(presence.current());
  });

  it("are drawn after the fallback time when no frame comes", () => {
    vi.spyOn(window, "requestAnimationFrame").mockReturnValue(1);
    presence.queue(2, entry("away"));
    vi.advanceTimersByTime(PRESENCE_FALLBACK_MS);
    expect(drawn.map(states)).toEqual([[[2, "away"]]]);
  });
});

describe("a snapshot", () => {
  it("replaces the updates that came before it", () => {
    presence.queue(2, entry("busy"));
    presence.replaceAll(new Map([[2, entry("online")]]));
    expect(states(presence.current())).toEqual([[2, "online"]]);
    vi.advanceTimersToNextFrame();
    expect(drawn.map(states)).toEqual([[[2, "busy"]], [[2, "online"]]]);
  });

  it("of the start-up keeps the updates still waiting on top", () => {
    presence.queue(3, entry("away"));
    presence.showLoaded(new Map([[2, entry("online")]]));
    expect(states(presence.current())).toEqual([
      [2, "online"],
      [3, "away"],
    ]);
    vi.advanceTimersToNextFrame();
    expect(states(drawn.at(-1) ?? new Map())).toEqual([
      [2, "online"],
      [3, "away"],
    ]);
  });
});

describe("stop", () => {
  it("drops the waiting updates and their timers", () => {
    presence.queue(2, entry("away"));
    presence.stop();
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(1_000);
    expect(drawn).toEqual([]);
    expect(presence.isStopped()).toBe(true);
  });
});
