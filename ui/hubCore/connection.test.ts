import { afterEach, beforeEach, describe, expect, it, type Mock, vi } from "vitest";

import {
  type Connection,
  type ConnectionEvents,
  createConnection,
  HANDSHAKE_TIME_LIMIT_MS,
} from "./connection";
import { checkService } from "./serviceCheck";
import { setSocketSetupForTests } from "./socket";

vi.mock("./serviceCheck", () => ({ checkService: vi.fn() }));

// Five closes in a row, each reconnect let through.
function failFiveTimes(): void {
  connection.connect();
  for (let i = 0; i < 5; i += 1) {
    sockets.at(-1)?.closed(1006);
    const due = connection.inspect().reconnectAt;
    if (due !== null) vi.advanceTimersByTime(due - Date.now());
  }
}

// A socket whose events the test fires.
class ScriptedSocket extends EventTarget {
  readyState = 0;
  sent: string[] = [];
  closes: unknown[][] = [];
  send(text: string) {
    this.sent.push(text);
  }
  close(...args: unknown[]) {
    this.closes.push(args);
    this.readyState = 2;
  }
  open() {
    this.readyState = 1;
    this.dispatchEvent(new Event("open"));
  }
  fail() {
    this.dispatchEvent(new Event("error"));
  }
  closed(code: number, reason = "") {
    this.readyState = 3;
    this.dispatchEvent(Object.assign(new Event("close"), { code, reason }));
  }
  message(data: unknown) {
    this.dispatchEvent(Object.assign(new Event("message"), { data }));
  }
}

let sockets: ScriptedSocket[];
let events: { [K in keyof ConnectionEvents]: Mock<ConnectionEvents[K]> };
let connection: Connection;

const types = (socket: ScriptedSocket | undefined) =>
  (socket?.sent ?? []).map((text) => (JSON.parse(text) as { type: string }).type);

beforeEach(() => {
  vi.clearAllMocks();
  vi.useFakeTimers();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  localStorage.setItem("im_token", "token-1");
  sockets = [];
  setSocketSetupForTests({
    open: () => {
      const socket = new ScriptedSocket();
      sockets.push(socket);
      return socket as unknown as WebSocket;
    },
  });
  events = {
    opened: vi.fn(),
    frame: vi.fn(),
    authClosed: vi.fn(),
    notConnected: vi.fn(),
    signOut: vi.fn(),
    held: vi.fn(() => false),
  };
  connection = createConnection(events);
});

afterEach(() => {
  connection.stop();
  setSocketSetupForTests(undefined);
  localStorage.clear();
  vi.useRealTimers();
});

function connected(): ScriptedSocket {
  connection.connect();
  const socket = sockets.at(-1) as ScriptedSocket;
  socket.open();
  return socket;
}

describe("the connection", () => {
  it("says HELLO with the token on open, then tells the main window", () => {
    events.opened.mockImplementation(() => expect(types(sockets[0])).toEqual(["HELLO"]));
    const socket = connected();
    expect(JSON.parse(socket.sent[0] ?? "")).toEqual({
      type: "HELLO",
      data: { token: "token-1", device: "desktop", client: "deskview-main" },
    });
    expect(events.opened).toHaveBeenCalledTimes(1);
  });

  it("sends only while the current socket is open", () => {
    expect(connection.send("TYPING")).toBe(false);
    connection.connect();
    expect(connection.send("TYPING")).toBe(false);
    sockets[0]?.open();
    expect(connection.send("TYPING", { toUserId: 2 })).toBe(true);
    expect(sockets[0]?.sent.at(-1)).toBe('{"type":"TYPING","data":{"toUserId":2}}');
    const refused = new Error("gone");
    const failed = vi.fn();
    vi.spyOn(sockets[0] as ScriptedSocket, "send").mockImplementation(() => {
      throw refused;
    });
    expect(connection.send("NUDGE", {}, failed)).toBe(false);
    expect(failed).toHaveBeenCalledWith(refused);
  });

  it("passes text frames on, and none once stopped", () => {
    const socket = connected();
    socket.message('{"type":"X"}');
    socket.message(new ArrayBuffer(2));
    expect(events.frame.mock.calls).toEqual([['{"type":"X"}']]);
    connection.stop();
    socket.message('{"type":"Y"}');
    expect(events.frame).toHaveBeenCalledTimes(1);
  });

  it("opens nothing while held, and signs out without a token", () => {
    events.held.mockReturnValue(true);
    connection.connect();
    expect(sockets).toHaveLength(0);
    events.held.mockReturnValue(false);
    localStorage.removeItem("im_token");
    connection.connect();
    expect(sockets).toHaveLength(0);
    expect(events.signOut).toHaveBeenCalledTimes(1);
    expect(connection.inspect().reconnectAllowed).toBe(false);
  });
});

describe("reconnects", () => {
  it("doubles the delay up to 10 s and keeps one timer", () => {
    const delays: number[] = [];
    const before = vi.getTimerCount();
    for (let i = 0; i < 7; i += 1) {
      connection.scheduleReconnect();
      connection.scheduleReconnect();
      expect(vi.getTimerCount() - before).toBe(1);
      delays.push((connection.inspect().reconnectAt ?? 0) - Date.now());
      connection.forbidReconnect();
      connection.allowReconnect();
    }
    expect(delays).toEqual([500, 1000, 2000, 4000, 8000, 10_000, 10_000]);
  });

  it("resets the failures and the delay on open", () => {
    connection.connect();
    sockets[0]?.closed(1001);
    vi.advanceTimersByTime(500);
    sockets[1]?.open();
    expect(connection.inspect()).toMatchObject({ failures: 0, backoffMs: 500 });
  });

  it("cancels a pending reconnect on disconnect", () => {
    const socket = connected();
    socket.closed(1001);
    expect(connection.inspect().reconnectAt).not.toBeNull();
    connection.disconnect();
    expect(connection.inspect().reconnectAt).toBeNull();
    vi.advanceTimersByTime(30_000);
    expect(sockets).toHaveLength(1);
  });

  it("cancels a pending reconnect when forbidden, and schedules again once allowed", () => {
    connected().closed(1001);
    connection.forbidReconnect();
    expect(connection.inspect().reconnectAt).toBeNull();
    connection.scheduleReconnect();
    expect(connection.inspect().reconnectAt).toBeNull();
    connection.allowReconnect();
    connection.scheduleReconnect();
    vi.advanceTimersByTime(1000);
    expect(sockets).toHaveLength(2);
  });

  it("hands an auth close over with its reason and reconnects nothing", () => {
    connected().closed(4001, "bad token");
    expect(events.authClosed).toHaveBeenCalledWith("ws 4001 bad token");
    expect(connection.inspect()).toMatchObject({ socket: null, failures: 0, reconnectAt: null });
  });

  it("suspended, closes the socket bare and counts its close without a reconnect", () => {
    const socket = connected();
    connection.suspend();
    expect(socket.closes).toEqual([[]]);
    expect(connection.inspect().socket).toBe(socket);
    socket.closed(1005);
    expect(connection.inspect()).toMatchObject({ socket: null, failures: 1, reconnectAt: null });
  });

  it("counts an unanswered handshake as a failure at the limit, and says so", () => {
    connection.connect();
    vi.advanceTimersByTime(HANDSHAKE_TIME_LIMIT_MS);
    expect(events.notConnected).toHaveBeenCalledTimes(1);
    expect(connection.inspect().failures).toBe(1);
    expect(sockets[0]?.closes).toEqual([[]]);
  });
});

describe("too many failures", () => {
  it("ask the service, and sign out when it refuses the account", async () => {
    vi.mocked(checkService).mockResolvedValue("refused");
    failFiveTimes();
    await vi.waitFor(() => expect(events.signOut).toHaveBeenCalledTimes(1));
    expect(checkService).toHaveBeenCalledTimes(1);
    expect(sockets).toHaveLength(5);
    expect(localStorage.getItem("im_token")).toBeNull();
  });

  it("wait for a service that is away, and say so", async () => {
    vi.mocked(checkService).mockResolvedValue("away");
    failFiveTimes();
    await vi.waitFor(() => expect(events.notConnected).toHaveBeenCalledTimes(1));
    expect(connection.inspect().reconnectAt).not.toBeNull();
    expect(events.signOut).not.toHaveBeenCalled();
  });
});

describe("waking from sleep", () => {
  it("a gap longer than 20 s closes the socket and connects again at once", () => {
    const socket = connected();
    connection.watchWake();
    vi.setSystemTime(Date.now() + 60_000);
    vi.advanceTimersByTime(10_000);
    expect(socket.closes).toEqual([[1000, "wake from sleep"]]);
    expect(sockets).toHaveLength(2);
  });

  it("a short gap changes nothing", () => {
    connected();
    vi.advanceTimersByTime(15_000);
    connection.checkWake();
    expect(sockets).toHaveLength(1);
  });
});

describe("stop", () => {
  it("says GOODBYE, closes the socket and clears every timer", () => {
    const before = vi.getTimerCount();
    const socket = connected();
    connection.watchWake();
    socket.closed(1001);
    connection.connect();
    expect(vi.getTimerCount() - before).toBeGreaterThan(0);
    const current = sockets.at(-1) as ScriptedSocket;
    current.open();
    connection.stop();
    expect(types(current).at(-1)).toBe("GOODBYE");
    expect(current.closes).toEqual([[1000, "cleanup"]]);
    expect(vi.getTimerCount() - before).toBe(0);
    expect(connection.inspect().socket).toBeNull();
  });
});
