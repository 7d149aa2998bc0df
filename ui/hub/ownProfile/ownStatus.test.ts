import { act, cleanup } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type Settings } from "../../foundation";
import { type MainWindowHub, statusMessageFor } from "../../hubCore";
import {
  openTestPage,
  type RecordedSocket,
  recordSockets,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
  until,
} from "../../testing";
import { renderHub, withMainWindowSocket } from "../testSupport";
import { applyStoredSettings, installPageWatchers } from "../startup";
import { teardown } from "../teardown";

const ALICE = 1;
const FAKE = ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] as const;

let service: TestService;
let page: TestPage;
let sockets: RecordedSocket[];
let hubs: (() => MainWindowHub)[];

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});
beforeEach(() => {
  service.reset();
  page = openTestPage();
  sockets = recordSockets(service.service.wsUrl);
  hubs = [];
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  for (const hub of hubs) teardown(hub());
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
    act(() => applyStoredSettings(hub(), withPresence({ autoAwayMinutes: 1 })));
    act(() => hub().status.noteActivity());
    await act(() => vi.advanceTimersByTimeAsync(59_999));
    act(() => hub().status.checkAutoAway());
    expect(hub().view.effectiveStatus).toBe("online");
    await act(() => vi.advanceTimersByTimeAsync(1));
    act(() => hub().status.checkAutoAway());
    expect([hub().view.effectiveStatus, hub().status.inspect().effective]).toEqual([
      "away",
      "away",
    ]);
    expect(hub().view.statusNote).toBe("AFK");

    act(() => hub().status.noteActivity());
    expect([hub().view.effectiveStatus, hub().view.statusNote]).toEqual(["online", ""]);
  });

  it("never turns a chosen status away", async () => {
    vi.useFakeTimers();
    const hub = renderHub().hub;
    act(() => hub().status.change("busy"));
    vi.setSystemTime(Date.now() + 3_600_000);
    act(() => hub().status.checkAutoAway());
    act(() => hub().status.noteActivity());
    expect(hub().status.inspect().effective).toBe("busy");
    expect(hub().status.inspect().lastActivityAt).toBe(Date.now());
  });
});

interface Report {
  state: string;
  note: string;
  nowPlaying: string;
}

// Every report sent so far, on every socket.
const reports = (): Report[] =>
  sockets.flatMap((socket) =>
    socket.sent
      .map((text) => JSON.parse(text) as { type: string; data: Report })
      .filter((frame) => frame.type === "PRESENCE_REPORT")
      .map((frame) => frame.data),
  );

const withPresence = (presence: object): Settings => ({
  ...DEFAULT_SETTINGS,
  presence: { ...DEFAULT_SETTINGS.presence, ...presence },
});

// A hub with the settings applied as the start-up does, connected to the stand-in service, with
// the page's watchers installed. The first report (the open's) is left out of `reports`.
async function connectedHub(presence: object = {}) {
  vi.useFakeTimers({ toFake: [...FAKE] });
  service.signIn(ALICE);
  const { hub } = renderHub();
  hubs.push(hub);
  const settings = withPresence(presence);
  hub().settings.takeFile(settings, true);
  act(() => applyStoredSettings(hub(), settings));
  act(() => hub().connection.connect());
  await until(() => reports().length === 1);
  act(() => installPageWatchers(hub()));
  const opening = reports()[0];
  sockets[0]?.sent.splice(0);
  return { hub, opening };
}

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("the presence report", () => {
  it("with one idle minute reports away between 60 and 62 s, and online on activity", async () => {
    const { hub, opening } = await connectedHub({ autoAwayMinutes: 1 });
    expect(opening).toEqual({ state: "online", note: "", nowPlaying: "" });
    await advance(59_999);
    expect(reports()).toEqual([]);
    await advance(2_001);
    expect(reports()).toEqual([{ state: "away", note: "AFK", nowPlaying: "" }]);
    await advance(30_000);
    expect(reports()).toHaveLength(1);

    act(() => {
      window.dispatchEvent(new MouseEvent("mousemove"));
    });
    act(() => {
      window.dispatchEvent(new KeyboardEvent("keydown"));
    });
    expect(reports().slice(1)).toEqual([{ state: "online", note: "", nowPlaying: "" }]);
    expect(hub().view.effectiveStatus).toBe("online");
    await service.service.control.waitForFrame({ userId: ALICE, type: "PRESENCE_REPORT" });
    const seen = () => service.service.control.frames({ userId: ALICE, type: "PRESENCE_REPORT" });
    await until(() => seen().length === 3);
    expect(seen().map((frame) => JSON.parse(frame.text).data.state)).toEqual([
      "online",
      "away",
      "online",
    ]);
  });

  it.each([
    [0, 300_000],
    ["", 300_000],
    [2, 120_000],
  ])("autoAwayMinutes %j turns away after %i ms", async (minutes, ms) => {
    await connectedHub({ autoAwayMinutes: minutes });
    await advance(ms - 2_000);
    expect(reports()).toEqual([]);
    await advance(2_000);
    expect(reports().map((report) => report.state)).toEqual(["away"]);
  });

  it("a chosen busy never turns away; its note is the busy message", async () => {
    const { hub, opening } = await connectedHub({ defaultStatus: "busy", busyMessage: "" });
    expect(opening).toEqual({ state: "busy", note: "Busy", nowPlaying: "" });
    await advance(3_600_000);
    act(() => hub().status.noteActivity());
    expect(reports()).toEqual([]);
  });

  it("a stored status outside the four counts as online and never turns away", async () => {
    const { opening } = await connectedHub({ defaultStatus: "invisible" });
    expect(opening?.state).toBe("online");
    await advance(3_600_000);
    expect(reports()).toEqual([]);
  });

  it("changing the status reports at once; back to auto restarts the idle time", async () => {
    const { hub } = await connectedHub({ busyMessage: " In a call " });
    act(() => hub().status.change("busy"));
    act(() => hub().status.change("away"));
    act(() => hub().status.change("dnd"));
    expect(reports()).toEqual([
      { state: "busy", note: "In a call", nowPlaying: "" },
      { state: "away", note: "AFK", nowPlaying: "" },
      { state: "busy", note: "In a call", nowPlaying: "" },
    ]);
    expect([hub().view.status, hub().status.inspect().chosen]).toEqual(["dnd", "dnd"]);

    await advance(400_000);
    act(() => hub().status.change("auto"));
    expect(reports().at(-1)).toEqual({ state: "online", note: "", nowPlaying: "" });
    await advance(298_000);
    expect(reports()).toHaveLength(4);
    await advance(2_000);
    expect(reports().at(-1)?.state).toBe("away");
  });

  it('an away message of blanks set while away reports "Away" and is stored', async () => {
    const { hub } = await connectedHub({ defaultStatus: "away" });
    act(() => hub().status.changeAwayMessage(""));
    expect(reports()).toEqual([{ state: "away", note: "Away", nowPlaying: "" }]);
    expect(hub().view.awayMessage).toBe("");
    act(() => hub().status.changeAwayMessage("Gone fishing"));
    expect(reports().at(-1)?.note).toBe("Gone fishing");
    await advance(350);
    await until(() => page.host.fs.read(SETTINGS_FILE)?.includes("Gone fishing") === true);

    act(() => hub().status.change("online"));
    act(() => hub().status.changeAwayMessage("Later"));
    expect(reports()).toHaveLength(3);
  });

  it("now playing is stored and reported trimmed", async () => {
    const { hub } = await connectedHub();
    act(() => hub().status.changeNowPlaying(" So What "));
    expect(reports()).toEqual([{ state: "online", note: "", nowPlaying: "So What" }]);
    expect(hub().status.inspect().nowPlaying).toBe(" So What ");
    expect(hub().settings.current().profile.nowPlayingText).toBe(" So What ");
  });

  it("with the socket closed nothing is sent; the next open reports the current values", async () => {
    const { hub } = await connectedHub();
    act(() => hub().connection.disconnect());
    act(() => hub().status.change("busy"));
    act(() => hub().status.changeNowPlaying("Blue"));
    expect(reports()).toEqual([]);
    hub().connection.allowReconnect();
    act(() => hub().connection.connect());
    await until(() => reports().length === 1);
    expect(reports()).toEqual([{ state: "busy", note: "Busy", nowPlaying: "Blue" }]);
  });
});
