import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS } from "../foundation";
import { openTestPage, renderHub, type TestPage } from "../hub/testKit";
import { checkAutoAway, noteUserActivity, statusMessageFor } from "./ownStatus";

let page: TestPage;
beforeEach(() => {
  page = openTestPage();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

describe("statusMessageFor", () => {
  const withPresence = (presence: object) => ({
    ...DEFAULT_SETTINGS,
    presence: { ...DEFAULT_SETTINGS.presence, ...presence },
  });
  it.each([
    [{}, "away", "AFK"],
    [{ awayMessage: "" }, "away", "Away"],
    [{ awayMessage: "   " }, "away", ""],
    [{ busyMessage: "" }, "busy", "Busy"],
    [{ busyMessage: " In a call " }, "busy", "In a call"],
    [{ onlineMessage: " here " }, "online", "here"],
    [{}, "offline", ""],
  ])("%j for %s gives %j", (presence, state, expected) => {
    expect(statusMessageFor(withPresence(presence), state)).toBe(expected);
  });
});

describe("the automatic away", () => {
  it("turns away after the idle time and back to online on activity", async () => {
    vi.useFakeTimers();
    const hub = renderHub().hub;
    hub().refs.autoAwayMsRef.current = 60_000;
    hub().refs.lastActivityAtRef.current = Date.now();
    await act(() => vi.advanceTimersByTimeAsync(59_999));
    act(() => checkAutoAway(hub()));
    expect(hub().view.effectiveStatus).toBe("online");
    await act(() => vi.advanceTimersByTimeAsync(1));
    act(() => checkAutoAway(hub()));
    expect([hub().view.effectiveStatus, hub().refs.effectiveStatusRef.current]).toEqual([
      "away",
      "away",
    ]);
    expect(hub().view.statusNote).toBe("AFK");

    act(() => noteUserActivity(hub()));
    expect([hub().view.effectiveStatus, hub().view.statusNote]).toEqual(["online", ""]);
  });

  it("never turns a chosen status away", async () => {
    vi.useFakeTimers();
    const hub = renderHub().hub;
    hub().refs.statusRef.current = "busy";
    hub().refs.effectiveStatusRef.current = "busy";
    hub().refs.lastActivityAtRef.current = 0;
    act(() => checkAutoAway(hub()));
    act(() => noteUserActivity(hub()));
    expect(hub().refs.effectiveStatusRef.current).toBe("busy");
    expect(hub().refs.lastActivityAtRef.current).toBe(Date.now());
  });
});
