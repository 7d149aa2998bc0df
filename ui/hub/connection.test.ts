import { createServer } from "node:net";

import { act, cleanup } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_SETTINGS, type Settings } from "../foundation";
import { loadPresenceSnapshot } from "./connection";
import { dispatchFrame } from "./frames/dispatch";
import {
  HANDSHAKE_TIME_LIMIT_MS,
  isAuthClose,
  type MainWindowHub,
  setSocketSetupForTests,
} from "../hubCore";
import type * as ReauthPromptExports from "./reauthPrompt";
import { requireReauth } from "./reauthPrompt";
import {
  openTestPage,
  realPause,
  type RecordedSocket,
  recordSockets,
  sentTypes,
  startTestService,
  type TestPage,
  type TestService,
  until,
} from "../testing";
import { mountHub, withMainWindowSocket } from "./testSupport";
import { applyStoredSettings, installPageWatchers } from "./startup";

vi.mock("./reauthPrompt", async (importOriginal) => ({
  ...(await importOriginal<typeof ReauthPromptExports>()),
  requireReauth: vi.fn(),
}));

const ALICE = 1;
// Only the page's timers: the sockets' I/O and React keep their own.
const FAKE = ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] as const;

let service: TestService;
let page: TestPage;
let sockets: RecordedSocket[];
let logLines: string[];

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
  logLines = [];
  vi.mocked(requireReauth).mockClear();
  for (const level of ["log", "warn", "error"] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      logLines.push(
        args.map((arg) => (arg instanceof Error ? arg.message : String(arg))).join(" "),
      );
    });
  }
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

// The nth socket (from 1) has opened and said hello, and the service has taken it in.
const opened = async (n = 1, userId = ALICE) => {
  await until(() => sentTypes(sockets[n - 1]).includes("PRESENCE_REPORT") && sockets.length === n);
  const reports = { userId, type: "PRESENCE_REPORT", dir: "fromClient" } as const;
  await until(() => service.service.control.frames(reports).length >= n);
};

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const isSocketOpenNow = (hub: MainWindowHub) => hub.connection.inspect().socket?.readyState === 1;

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  await new Promise<void>((resolve) => server.close(() => resolve()));
  return typeof address === "object" && address !== null ? address.port : 0;
}

describe("opening the connection", () => {
  it("sends HELLO first, then the presence report, then asks for the presence snapshot", async () => {
    const order: string[] = [];
    const realFetch = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
      order.push(`fetch ${new URL(String(input)).pathname}`);
      return realFetch(input, init);
    });
    const { hub, token } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();
    await until(() => hub().view.presence.size > 0);

    order.unshift(...sentTypes(sockets[0]).map((type) => `send ${type}`));
    expect(order).toEqual(["send HELLO", "send PRESENCE_REPORT", "fetch /presence/all"]);
    expect(sockets[0]?.sent.slice(0, 2)).toEqual([
      JSON.stringify({
        type: "HELLO",
        data: { token, device: "desktop", client: "deskview-main" },
      }),
      JSON.stringify({
        type: "PRESENCE_REPORT",
        data: { state: "online", note: "", nowPlaying: "" },
      }),
    ]);
    const received = service.service.control.frames({ userId: ALICE, dir: "fromClient" });
    expect(received.map((frame) => frame.type)).toEqual(["HELLO", "PRESENCE_REPORT"]);

    // The snapshot replaced the map; the address and the log never carry the token.
    expect(hub().view.presence.get(2)?.state).toBe("online");
    expect(hub().presence.current()).toBe(hub().view.presence);
    expect(
      logLines.some((line) => /^\[Desktop\] Loaded presence snapshot for \d+ buddies$/.test(line)),
    ).toBe(true);
    expect(sockets[0]?.url).toBe(service.service.wsUrl);
    expect(logLines.join("\n")).not.toContain(token);
  });

  it("lets the snapshot replace presence updates that were not drawn yet", async () => {
    vi.useFakeTimers({ toFake: [...FAKE, "requestAnimationFrame", "cancelAnimationFrame"] });
    const snapshot = [{ userId: 2, state: "online" }];
    vi.spyOn(globalThis, "fetch").mockResolvedValue(Response.json(snapshot));
    const { hub } = mountHub({ service, signedInAs: ALICE });
    const busy = { type: "PRESENCE_UPDATE", data: { userId: 2, state: "busy" } };
    act(() => dispatchFrame(hub(), JSON.stringify(busy)));
    await act(() => loadPresenceSnapshot(hub()));
    act(() => vi.advanceTimersToNextFrame());
    expect(hub().view.presence.get(2)?.state).toBe("online");
    expect(hub().presence.current()).toBe(hub().view.presence);
  });

  it("reports the effective status and the trimmed now-playing text on every open", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE });
    const stored: Settings = {
      ...DEFAULT_SETTINGS,
      presence: { ...DEFAULT_SETTINGS.presence, defaultStatus: "busy", busyMessage: "In a call" },
      profile: { ...DEFAULT_SETTINGS.profile, nowPlayingText: "  Kind of Blue " },
    };
    hub().settings.takeFile(stored, true);
    act(() => applyStoredSettings(hub(), stored));
    act(() => hub().connection.connect());
    await opened();
    expect(JSON.parse(sockets[0]?.sent[1] ?? "null")).toEqual({
      type: "PRESENCE_REPORT",
      data: { state: "busy", note: "In a call", nowPlaying: "Kind of Blue" },
    });
  });

  it("signs out without a stored token and opens nothing", () => {
    const { hub, onLogout } = mountHub({ service, signedInAs: ALICE });
    localStorage.removeItem("im_token");
    act(() => hub().connection.connect());
    expect(sockets).toHaveLength(0);
    expect(onLogout).toHaveBeenCalledTimes(1);
    expect(hub().connection.inspect().reconnectAllowed).toBe(false);
  });

  it("opens nothing while the re-authentication dialog is open", () => {
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().reauth.open("http 401 /buddies", ""));
    act(() => hub().connection.connect());
    expect(sockets).toHaveLength(0);
  });

  it('replaces an open socket with GOODBYE and a close with 1000 "reconnect"', async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();
    act(() => hub().connection.connect());
    expect(sentTypes(sockets[0]).at(-1)).toBe("GOODBYE");
    expect(sockets[0]?.closes).toEqual([{ code: 1000, reason: "reconnect" }]);
    await opened(2);
    await until(() => sockets[0]?.socket.readyState === 3);
    // The old socket's close event is not the current socket's.
    expect(hub().connection.inspect().failures).toBe(0);
    expect(hub().connection.inspect().socket).toBe(sockets[1]?.socket);
  });
});

describe("the send rule", () => {
  it("sends only on the open current socket and drops the frame otherwise", async () => {
    const { hub } = mountHub({ service, signedInAs: ALICE });
    expect(hub().connection.send("TYPING", { toUserId: 2, isTyping: true })).toBe(false);
    act(() => hub().connection.connect());
    expect(hub().connection.send("TYPING", { toUserId: 2, isTyping: true })).toBe(false);
    await opened();
    expect(hub().connection.send("TYPING", { toUserId: 2, isTyping: true })).toBe(true);
    expect(sockets[0]?.sent.at(-1)).toBe('{"type":"TYPING","data":{"toUserId":2,"isTyping":true}}');
    expect(hub().connection.send("GOODBYE")).toBe(true);
    expect(sockets[0]?.sent.at(-1)).toBe('{"type":"GOODBYE","data":{}}');
    act(() => hub().connection.disconnect());
    expect(hub().connection.send("NUDGE", { toUserId: 2 })).toBe(false);
  });
});

describe("failures and reconnects", () => {
  it("reconnects 500 ms after a close with 1001, and the delay is 500 again after the open", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();

    for (const n of [2, 3]) {
      service.service.control.closeSockets({ userId: ALICE, code: 1001, reason: "going away" });
      await until(() => hub().connection.inspect().socket === null);
      expect(hub().connection.inspect().failures).toBe(1);
      expect(logLines).toContain("[WebSocket] Closed (1001): going away, consecutive failures: 1");
      await advance(499);
      expect(sockets).toHaveLength(n - 1);
      await advance(1);
      expect(sockets).toHaveLength(n);
      await opened(n);
      expect(hub().connection.inspect().failures).toBe(0);
      expect(hub().connection.inspect().backoffMs).toBe(500);
      logLines.length = 0;
    }
  });

  // Any answer but a 401 and the service's being away: a suspended account, a gone one, a reply
  // that cannot be read; and the profile itself.
  it.each<[string, { status: number; body: string } | undefined]>([
    ["403", { status: 403, body: "account suspended" }],
    ["404", { status: 404, body: "user not found" }],
    ["400", { status: 400, body: "bad request" }],
    ["a reply that is not JSON", { status: 200, body: "<html>maintenance</html>" }],
  ])(
    "at the fifth failure in a row asks the service, and signs out when it answers with %s",
    async (_name, answer) => {
      // The realtime address leads nowhere, while the service's requests are answered.
      sockets = recordSockets(`ws://127.0.0.1:${await freePort()}/ws`);
      if (answer) service.service.control.forceResponse({ path: "/me", ...answer });
      vi.useFakeTimers({ toFake: [...FAKE] });
      const { hub, onLogout } = mountHub({ service, signedInAs: ALICE });
      const start = Date.now();
      act(() => hub().connection.connect());

      // Each failed attempt gives an error and a close: 1-2, 3-4, then the fifth.
      await until(() => hub().connection.inspect().failures === 2);
      await advance(500);
      await until(() => hub().connection.inspect().failures === 4);
      await advance(999);
      expect(sockets).toHaveLength(2);
      await advance(1);
      await until(() => onLogout.mock.calls.length === 1);

      expect(sockets.map((socket) => socket.openedAt - start)).toEqual([0, 500, 1500]);
      expect(service.requests()).toEqual([`GET /me -> ${answer?.status ?? 200}`]);
      expect(localStorage.getItem("im_token")).toBeNull();
      expect(logLines).toContain("[WebSocket] Error occurred, consecutive failures: 5");
      expect(logLines).toContain(
        "[WebSocket] 5 failures in a row, asking the service before logging out",
      );
      // The fifth attempt's close comes after its error: it is not counted.
      await realPause(50);
      expect(logLines).toContain("[WebSocket] Too many failures (5), logging out...");
      expect(hub().connection.inspect().failures).toBe(5);
      expect(hub().connection.inspect().reconnectAllowed).toBe(false);
      await advance(30_000);
      expect(sockets).toHaveLength(3);
      expect(onLogout).toHaveBeenCalledTimes(1);
    },
  );

  it("at the fifth failure tries once more when the service answers with the profile, and signs out when that fails too", async () => {
    sockets = recordSockets(`ws://127.0.0.1:${await freePort()}/ws`);
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub, onLogout } = mountHub({ service, signedInAs: ALICE });
    const start = Date.now();
    act(() => hub().connection.connect());
    await until(() => hub().connection.inspect().failures === 2);
    await advance(500);
    await until(() => hub().connection.inspect().failures === 4);
    await advance(1000);
    await until(() =>
      logLines.includes("[WebSocket] The service answers, trying once more before logging out"),
    );
    expect(onLogout).not.toHaveBeenCalled();
    await advance(2000);
    await until(() => onLogout.mock.calls.length === 1);

    expect(sockets.map((socket) => socket.openedAt - start)).toEqual([0, 500, 1500, 3500]);
    expect(service.requests()).toEqual(["GET /me -> 200", "GET /me -> 200"]);
    expect(logLines).toContain("[WebSocket] Too many failures (6), logging out...");
    expect(localStorage.getItem("im_token")).toBeNull();
    expect(hub().connection.inspect().reconnectAllowed).toBe(false);
  });

  it.each([
    ["a 503", { status: 503, body: "maintenance" }],
    ["a 502 without a text", { status: 502, body: "" }],
  ])("at the fifth failure waits for a service that answers %s", async (_name, answer) => {
    sockets = recordSockets(`ws://127.0.0.1:${await freePort()}/ws`);
    service.service.control.forceResponse({ path: "/me", ...answer });
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub, onLogout, token } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await until(() => hub().connection.inspect().failures === 2);
    await advance(500);
    await until(() => hub().connection.inspect().failures === 4);
    await advance(1000);
    await until(() => hub().view.errorText === "Not connected to server");
    expect(logLines).toContain("[WebSocket] The service cannot be reached, trying again");
    await advance(2000);
    expect(sockets).toHaveLength(4);
    expect(onLogout).not.toHaveBeenCalled();
    expect(localStorage.getItem("im_token")).toBe(token);
  });

  it("counts a handshake that is never answered as a failed attempt at the limit, says so, and reconnects", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    service.service.control.holdRoute({ path: "/ws", times: 2 });
    const { hub, onLogout } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await until(() => service.service.control.upgrades().length === 1);
    await advance(HANDSHAKE_TIME_LIMIT_MS - 1);
    expect(hub().connection.inspect().failures).toBe(0);
    expect(hub().view.errorText).toBeNull();
    await advance(1);
    // As any failed attempt: an error and a close.
    await until(() => hub().connection.inspect().failures === 2);
    expect(hub().view.errorText).toBe("Not connected to server");
    expect(logLines).toContain(
      `[WebSocket] No answer to the opening handshake in ${HANDSHAKE_TIME_LIMIT_MS} ms`,
    );
    // Then the reconnect delays.
    await advance(499);
    expect(sockets).toHaveLength(1);
    await advance(1);
    expect(sockets).toHaveLength(2);
    await until(() => service.service.control.upgrades().length === 2);
    await advance(HANDSHAKE_TIME_LIMIT_MS);
    await until(() => hub().connection.inspect().failures === 4);
    await advance(999);
    expect(sockets).toHaveLength(2);
    await advance(1);
    expect(sockets).toHaveLength(3);
    // Answered again: connected, the count and the banner gone.
    await until(() => sentTypes(sockets[2]).includes("PRESENCE_REPORT"));
    expect(hub().connection.inspect().failures).toBe(0);
    await until(() => hub().view.errorText === null);
    expect(onLogout).not.toHaveBeenCalled();
    // An answered handshake is not cut off later.
    await advance(2 * HANDSHAKE_TIME_LIMIT_MS);
    expect(sockets).toHaveLength(3);
    expect(isSocketOpenNow(hub())).toBe(true);
  });

  it("waits for a service that went away on the capped delays, says so, and is back without a sign-out", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub, onLogout, token } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();
    await act(() => service.service.control.stopListening({ mode: "drop" }));
    const notConnected = () => hub().view.errorText === "Not connected to server";
    try {
      // The drop, then two failed attempts: five failures, and the check finds nobody.
      await until(() => hub().connection.inspect().failures === 1);
      await advance(500);
      await until(() => hub().connection.inspect().failures === 3);
      await advance(1000);
      await until(notConnected);
      expect(logLines).toContain("[WebSocket] The service cannot be reached, trying again");
      // Every further attempt fails too, is checked again, and waits longer, up to 10 s.
      for (const delay of [2000, 4000, 8000, 10_000, 10_000]) {
        const attempts = sockets.length;
        await advance(delay - 1);
        expect(sockets).toHaveLength(attempts);
        await advance(1);
        expect(sockets).toHaveLength(attempts + 1);
        await until(() => hub().connection.inspect().reconnectAt !== null);
      }
    } finally {
      await service.service.control.startListening();
    }
    await advance(10_000);
    expect(sockets).toHaveLength(9);
    await until(() => sentTypes(sockets[8]).includes("PRESENCE_REPORT"));
    await until(() => hub().view.errorText === null);
    expect(hub().connection.inspect().failures).toBe(0);
    expect(onLogout).not.toHaveBeenCalled();
    expect(localStorage.getItem("im_token")).toBe(token);
  });

  it("at the fifth failure hands a token that the service refuses to the re-authentication", async () => {
    sockets = recordSockets(`ws://127.0.0.1:${await freePort()}/ws`);
    service.service.control.forceResponse({ path: "/me", status: 401, body: "bad token" });
    const announced: unknown[] = [];
    await page.host
      .window("main")
      .listenEvent("auth:required", (record) => announced.push(record.payload), {});
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub, onLogout, token } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await until(() => hub().connection.inspect().failures === 2);
    await advance(500);
    await until(() => hub().connection.inspect().failures === 4);
    await advance(1000);
    await until(() => announced.length === 1);
    expect(announced).toEqual([{ reason: "http 401 /me" }]);
    expect(onLogout).not.toHaveBeenCalled();
    expect(localStorage.getItem("im_token")).toBe(token);
    expect(hub().view.errorText).toBeNull();
  });

  it("counts a socket that cannot even be made as a failure and tries again", async () => {
    setSocketSetupForTests({
      url: "ws://127.0.0.1:1/ws",
      open: () => {
        throw new SyntaxError("no sockets here");
      },
    });
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub, onLogout } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    expect(hub().connection.inspect().failures).toBe(1);
    for (let i = 0; i < 4; i += 1) await advance(hub().connection.inspect().backoffMs);
    expect(hub().connection.inspect().failures).toBe(5);
    // The service answers with the profile: one more attempt, then the sign-out.
    await until(() =>
      logLines.includes("[WebSocket] The service answers, trying once more before logging out"),
    );
    await advance(hub().connection.inspect().backoffMs);
    expect(hub().connection.inspect().failures).toBe(6);
    await until(() => onLogout.mock.calls.length === 1);
  });

  it("keeps one reconnect timer and doubles the delay up to 10 s", () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub } = mountHub({ service, signedInAs: ALICE });
    const before = vi.getTimerCount();
    const timers = () => vi.getTimerCount() - before;
    const delays: number[] = [];
    for (let i = 0; i < 8; i += 1) {
      delays.push(hub().connection.inspect().backoffMs);
      hub().connection.scheduleReconnect();
      hub().connection.scheduleReconnect();
      expect(timers()).toBe(1);
      hub().connection.forbidReconnect();
      hub().connection.allowReconnect();
    }
    expect(delays).toEqual([500, 1000, 2000, 4000, 8000, 10000, 10000, 10000]);
    hub().connection.forbidReconnect();
    hub().connection.scheduleReconnect();
    expect(timers()).toBe(0);
  });
});

describe("a refused token", () => {
  it.each([
    [1008, "", "ws policy"],
    [1008, "bad token", "ws 1008 bad token"],
    [4000, "Violates the POLICY", "ws 4000 Violates the POLICY"],
    [4001, "Bad Token given", "ws 4001 Bad Token given"],
  ])(
    "a close with %i %j asks for re-authentication with %j and does not reconnect",
    async (code, reason, expected) => {
      vi.useFakeTimers({ toFake: [...FAKE] });
      const { hub } = mountHub({ service, signedInAs: ALICE });
      act(() => hub().connection.connect());
      await opened();
      service.service.control.closeSockets({ userId: ALICE, code, reason });
      await until(() => vi.mocked(requireReauth).mock.calls.length === 1);
      expect(vi.mocked(requireReauth).mock.calls[0]?.[1]).toBe(expected);
      expect(logLines).toContain(`[WebSocket] Auth error (${code}): ${reason}, requesting reauth`);
      expect(hub().connection.inspect().failures).toBe(0);
      expect(hub().connection.inspect().socket).toBeNull();
      await advance(30_000);
      expect(sockets).toHaveLength(1);
    },
  );

  it.each([
    [1008, "", true],
    [1000, "", false],
    [1001, "going away", false],
    [1011, "no Policy here", true],
    [4000, "badtoken", false],
  ])("close %i %j is a refused token: %s", (code, reason, expected) => {
    expect(isAuthClose(code, reason)).toBe(expected);
  });
});

describe("closing from this side", () => {
  it("says GOODBYE, closes with 1000 and the reason, and cancels a pending reconnect", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();
    act(() => hub().connection.disconnect("window close"));
    expect(sentTypes(sockets[0]).at(-1)).toBe("GOODBYE");
    expect(sockets[0]?.closes).toEqual([{ code: 1000, reason: "window close" }]);
    await service.service.control.waitForFrame({ userId: ALICE, type: "GOODBYE" });

    hub().connection.allowReconnect();
    hub().connection.scheduleReconnect();
    act(() => hub().connection.disconnect());
    expect(hub().connection.inspect().reconnectAt).toBeNull();
    vi.setSystemTime(Date.now() + 60_000);
    act(() => hub().connection.checkWake());
    await advance(30_000);
    expect(sockets).toHaveLength(1);
  });
});

describe("a socket given up while it connects", () => {
  it("its error and close change nothing", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    expect(sockets[0]?.socket.readyState).toBe(0);
    act(() => hub().connection.disconnect("cleanup"));
    await until(() => sockets[0]?.socket.readyState === 3);
    await realPause(20);
    expect(hub().connection.inspect().failures).toBe(0);
    expect(hub().connection.inspect().reconnectAt).toBeNull();
    await advance(30_000);
    expect(sockets).toHaveLength(1);
  });
});

describe("waking from sleep", () => {
  async function connectedWithWatchers() {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const mounted = mountHub({ service, signedInAs: ALICE });
    act(() => mounted.hub().connection.connect());
    await opened();
    act(() => installPageWatchers(mounted.hub()));
    return mounted;
  }

  it('a tick after a gap of a minute closes with 1000 "wake from sleep" without GOODBYE and reconnects at once', async () => {
    const { hub } = await connectedWithWatchers();
    await advance(10_000);
    expect(sockets).toHaveLength(1);

    vi.setSystemTime(Date.now() + 60_000);
    await advance(10_000);
    expect(logLines).toContain("[Wake Detection] System wake detected, forcing reconnect...");
    expect(sockets[0]?.closes).toEqual([{ code: 1000, reason: "wake from sleep" }]);
    expect(sentTypes(sockets[0])).not.toContain("GOODBYE");
    expect(sockets).toHaveLength(2);
    await opened(2);
    await until(() => sockets[0]?.socket.readyState === 3);
    expect(hub().connection.inspect().failures).toBe(0);
    expect(hub().connection.inspect().socket).toBe(sockets[1]?.socket);
    await until(() => service.service.control.sockets({ userId: ALICE }).length === 1);
    const goodbyes = service.service.control.frames({ userId: ALICE, type: "GOODBYE" });
    expect(goodbyes).toEqual([]);
  });

  it("the page becoming visible after a gap counts as a wake; a short gap does not", async () => {
    await connectedWithWatchers();
    vi.setSystemTime(Date.now() + 5_000);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(sockets).toHaveLength(1);
    vi.setSystemTime(Date.now() + 25_000);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(sockets).toHaveLength(2);
    expect(sockets[0]?.closes).toEqual([{ code: 1000, reason: "wake from sleep" }]);
  });

  it("opens nothing while reconnecting is forbidden", async () => {
    vi.useFakeTimers({ toFake: [...FAKE] });
    const { hub } = mountHub({ service, signedInAs: ALICE });
    act(() => hub().connection.connect());
    await opened();
    hub().connection.forbidReconnect();
    vi.setSystemTime(Date.now() + 30_000);
    act(() => hub().connection.checkWake());
    expect(sockets[0]?.closes).toEqual([{ code: 1000, reason: "wake from sleep" }]);
    expect(hub().connection.inspect().socket).toBeNull();
    await advance(30_000);
    expect(sockets).toHaveLength(1);
  });
});
