// The realtime connection: one WebSocket to the service while the user is signed in. It greets
// the service, reconnects with a growing delay, hands a refused token to the main window and,
// after too many failures in a row, signs the user out unless the service turns out to be away.
// Its socket, timers and counts live here; the main window hears of them through the events it
// gave at creation.
import { clearToken, getToken, REQUEST_TIME_LIMIT_MS } from "../service";
import {
  FIRST_RECONNECT_DELAY_MS,
  MAX_CONSECUTIVE_FAILURES,
  MAX_RECONNECT_DELAY_MS,
  WAKE_CHECK_MS,
} from "./constants";
import { type Interval, keptTimeout } from "./timers";
import { checkService } from "./serviceCheck";
import { encodeFrame, isSocketOpen, openServiceSocket } from "./socket";

// A longer gap between two wake checks means the machine was asleep.
export const WAKE_GAP_MS = 20_000;
// An opening handshake that the service (or something before it) never answers counts as a
// failed connection once this time is up, as every request has its limit.
export const HANDSHAKE_TIME_LIMIT_MS = REQUEST_TIME_LIMIT_MS;
export const CLIENT_CLOSE = 1000;
const POLICY_CLOSE = 1008;
const CONNECTING = 0; // WebSocket.CONNECTING

export const isAuthClose = (code: number, reason: string): boolean =>
  code === POLICY_CLOSE || (reason !== "" && /bad token|policy/i.test(reason));

// What the connection tells the main window.
export interface ConnectionEvents {
  // The socket opened and said HELLO.
  opened(): void;
  frame(text: string): void;
  // The service closed the socket for a refused token; `reason` is the dialog's reason line.
  authClosed(reason: string): void;
  // No answer: a handshake ran out of time, or the service is away.
  notConnected(): void;
  // No token, or too many failures: the user is signed out.
  signOut(): void;
  // True while the user must sign in again: connect opens nothing meanwhile.
  held(): boolean;
}

// What the connection holds, for the logs and the tests; nobody changes it from outside.
export interface ConnectionState {
  socket: WebSocket | null;
  failures: number;
  backoffMs: number;
  reconnectAllowed: boolean;
  // When the pending reconnect is due, null when none is.
  reconnectAt: number | null;
}

export interface Connection {
  // A new socket in place of the current one (which gets GOODBYE when open).
  connect(): void;
  // Sends on the open current socket; otherwise the frame is dropped. True when sent;
  // `onFailure` hears why an open socket refused it.
  send(type: string, data?: object, onFailure?: (err: unknown) => void): boolean;
  isOpen(): boolean;
  // Closes the socket from this side, with GOODBYE when it is open; no reconnect follows.
  disconnect(reason?: string): void;
  allowReconnect(): void;
  // No reconnect follows until allowed again; a pending one is cancelled.
  forbidReconnect(): void;
  // Forbids reconnecting and closes the socket bare; it stays current until its close event,
  // which counts one failure as for any close.
  suspend(): void;
  // A reconnect after the current delay, unless forbidden or one is pending already.
  scheduleReconnect(): void;
  // Every 10 s and when the page becomes visible: a long gap is a wake from sleep.
  checkWake(): void;
  watchWake(): void;
  // The view has gone: the socket is closed, every timer cleared, and nothing follows.
  stop(): void;
  isStopped(): boolean;
  inspect(): ConnectionState;
}

export function closeQuietly(socket: WebSocket, code?: number, reason?: string): void {
  try {
    if (code === undefined) socket.close();
    else socket.close(code, reason);
  } catch {
    // already closing
  }
}

export function createConnection(events: ConnectionEvents): Connection {
  let socket: WebSocket | null = null;
  const reconnect = keptTimeout();
  // The opening handshake's limit, for the current socket.
  const handshake = keptTimeout();
  let wakeTimer: Interval | null = null;
  let backoffMs = FIRST_RECONNECT_DELAY_MS;
  let reconnectAllowed = true;
  let failures = 0;
  let lastWakeTick = Date.now();
  let stopped = false;
  // A service check is under way; the service answered with the profile since the last open.
  let checking = false;
  let vouched = false;
  // Sockets whose handshake ran out of time: their failure is counted already.
  const timedOut = new WeakSet<WebSocket>();

  const openSocket = () => (isSocketOpen(socket) ? socket : null);

  const cancelReconnect = () => void reconnect.cancel();

  // The current socket is no longer watched: its handshake limit goes with it.
  function release(): void {
    handshake.cancel();
    socket = null;
  }

  // Closes the current socket from this side, with "GOODBYE" first when it is open.
  function giveUpSocket(reason: string): void {
    cancelReconnect();
    const current = socket;
    if (current) {
      if (isSocketOpen(current)) {
        try {
          current.send(encodeFrame("GOODBYE"));
        } catch {
          // closed meanwhile
        }
      }
      closeQuietly(current, CLIENT_CLOSE, reason);
    }
    release();
  }

  function disconnect(reason = "client disconnect"): void {
    reconnectAllowed = false;
    giveUpSocket(reason);
  }

  function scheduleReconnect(): void {
    if (!reconnectAllowed || reconnect.dueAt() !== null) return;
    const delay = backoffMs;
    backoffMs = Math.min(delay * 2, MAX_RECONNECT_DELAY_MS);
    reconnect.start(delay, connect);
  }

  function signOut(): void {
    console.error(`[WebSocket] Too many failures (${failures}), logging out...`);
    disconnect("too many failures");
    try {
      clearToken();
    } catch {
      // the sign-out clears it as well
    }
    events.signOut();
  }

  // From the fifth failure in a row on, the service is asked first: signed out when it refuses
  // the account, waited for when it is away, re-authenticated when it refuses the token. A
  // service that answers with the profile may have come back from an outage just before the
  // question: the connection gets one more attempt, and the user is signed out when the service
  // answers so again after it. The failed socket is given up, so that the close event that
  // follows its error counts no further failure.
  function checkBeforeSignOut(): void {
    if (checking) return;
    checking = true;
    release();
    console.warn(
      `[WebSocket] ${failures} failures in a row, asking the service before logging out`,
    );
    void checkService().then((answer) => {
      checking = false;
      const trying = socket !== null && (socket.readyState === CONNECTING || isSocketOpen(socket));
      // Gone, or connecting again meanwhile (a wake, a re-authentication): that socket counts
      // anew.
      if (stopped || trying) return;
      if (failures < MAX_CONSECUTIVE_FAILURES) return;
      if (answer === "refused" || (answer === "profile" && vouched)) {
        signOut();
        return;
      }
      if (answer === "profile") {
        vouched = true;
        console.warn("[WebSocket] The service answers, trying once more before logging out");
      }
      if (answer === "away") {
        console.warn("[WebSocket] The service cannot be reached, trying again");
        events.notConnected();
      }
      // A refused token was announced as "auth:required"; the re-authentication cancels this.
      scheduleReconnect();
    });
  }

  // Counted failure: a reconnect, or from the fifth in a row the check before a sign-out.
  function afterFailure(): void {
    if (failures >= MAX_CONSECUTIVE_FAILURES) checkBeforeSignOut();
    else scheduleReconnect();
  }

  // The error of a failed attempt: one failure, the socket closed, a reconnect or the check
  // before a sign-out. Its close event counts one more, as for any failed attempt.
  function countError(failed: WebSocket): void {
    failures += 1;
    console.error(`[WebSocket] Error occurred, consecutive failures: ${failures}`);
    closeQuietly(failed);
    afterFailure();
  }

  function onOpen(opened: WebSocket, token: string): void {
    if (socket !== opened) {
      closeQuietly(opened, CLIENT_CLOSE, "reconnect");
      return;
    }
    backoffMs = FIRST_RECONNECT_DELAY_MS;
    failures = 0;
    vouched = false;
    try {
      opened.send(encodeFrame("HELLO", { token, device: "desktop", client: "deskview-main" }));
    } catch {
      // its close event follows
    }
    events.opened();
  }

  function onError(failed: WebSocket): void {
    if (socket !== failed || timedOut.has(failed)) return;
    countError(failed);
  }

  function onClose(closed: WebSocket, code: number, reason: string): void {
    if (socket !== closed) return;
    release();
    if (isAuthClose(code, reason)) {
      console.warn(`[WebSocket] Auth error (${code}): ${reason}, requesting reauth`);
      cancelReconnect();
      events.authClosed(reason === "" ? "ws policy" : `ws ${code} ${reason}`.trim());
      return;
    }
    failures += 1;
    console.log(`[WebSocket] Closed (${code}): ${reason}, consecutive failures: ${failures}`);
    afterFailure();
  }

  function onMessage(data: unknown): void {
    if (stopped) return;
    if (typeof data !== "string") {
      console.warn("[WebSocket] Ignored frame: not text");
      return;
    }
    events.frame(data);
  }

  // Still connecting at the limit: the user is told, and the attempt fails as one that was
  // refused.
  function onHandshakeTimeout(waiting: WebSocket): void {
    if (socket !== waiting || waiting.readyState !== CONNECTING) return;
    console.warn(`[WebSocket] No answer to the opening handshake in ${HANDSHAKE_TIME_LIMIT_MS} ms`);
    timedOut.add(waiting);
    events.notConnected();
    countError(waiting);
  }

  function connect(): void {
    const token = getToken();
    if (!token) {
      disconnect("missing token");
      events.signOut();
      return;
    }
    if (events.held()) return;
    giveUpSocket("reconnect");

    let opened: WebSocket;
    try {
      opened = openServiceSocket();
    } catch (err) {
      // No socket, so no events: the failure is counted here.
      failures += 1;
      console.error("[WebSocket] Could not open the connection:", err);
      afterFailure();
      return;
    }
    socket = opened;
    handshake.start(HANDSHAKE_TIME_LIMIT_MS, () => onHandshakeTimeout(opened));
    opened.addEventListener("open", () => onOpen(opened, token));
    opened.addEventListener("message", (event) => onMessage(event.data));
    opened.addEventListener("error", () => onError(opened));
    opened.addEventListener("close", (event) =>
      onClose(opened, Number(event.code) || 0, String(event.reason ?? "")),
    );
  }

  function handleWake(): void {
    console.log("[Wake Detection] System wake detected, forcing reconnect...");
    backoffMs = FIRST_RECONNECT_DELAY_MS;
    if (socket) {
      closeQuietly(socket, CLIENT_CLOSE, "wake from sleep");
      release();
    }
    cancelReconnect();
    if (reconnectAllowed) connect();
  }

  function checkWake(): void {
    const now = Date.now();
    const gap = now - lastWakeTick;
    lastWakeTick = now;
    if (gap > WAKE_GAP_MS) handleWake();
  }

  return {
    connect,
    send(type, data = {}, onFailure) {
      const current = openSocket();
      if (!current) return false;
      try {
        current.send(encodeFrame(type, data));
        return true;
      } catch (err) {
        onFailure?.(err);
        return false;
      }
    },
    isOpen: () => openSocket() !== null,
    disconnect,
    allowReconnect() {
      reconnectAllowed = true;
    },
    forbidReconnect() {
      reconnectAllowed = false;
      cancelReconnect();
    },
    suspend() {
      reconnectAllowed = false;
      cancelReconnect();
      if (socket) closeQuietly(socket);
    },
    scheduleReconnect,
    checkWake,
    watchWake() {
      lastWakeTick = Date.now();
      if (wakeTimer !== null) clearInterval(wakeTimer);
      wakeTimer = setInterval(checkWake, WAKE_CHECK_MS);
    },
    stop() {
      stopped = true;
      disconnect("cleanup");
      if (wakeTimer !== null) clearInterval(wakeTimer);
      wakeTimer = null;
    },
    isStopped: () => stopped,
    inspect: () => ({
      socket,
      failures,
      backoffMs,
      reconnectAllowed,
      reconnectAt: reconnect.dueAt(),
    }),
  };
}
