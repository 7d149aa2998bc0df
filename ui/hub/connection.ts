// The realtime connection: one WebSocket to the service while the user is signed in. It greets
// the service, reports the own presence, reconnects with a growing delay, hands a refused token to
// the re-authentication and, after too many failures in a row, signs the user out unless the
// service turns out to be away (outage.ts).
import { presenceMapFromSnapshot } from "../buddies";
import { sendPresenceReport } from "./ownProfile/ownStatus";
import { clearToken, getToken, REQUEST_TIME_LIMIT_MS } from "../service";
import {
  encodeFrame,
  FIRST_RECONNECT_DELAY_MS,
  isSocketOpen,
  type MainWindowHub,
  MAX_CONSECUTIVE_FAILURES,
  MAX_RECONNECT_DELAY_MS,
  openServiceSocket,
} from "../hubCore";
import { dispatchFrame } from "./frames/dispatch";
import { checkService, clearNotConnected, showNotConnected } from "./outage";
import { flushPresence } from "./presenceBatch";
import { presenceRequest } from "./presenceRequest";
import {
  cancelReconnect,
  CLIENT_CLOSE,
  closeQuietly,
  disconnect,
  giveUpSocket,
} from "./disconnect";
import { requireReauth } from "./reauthPrompt";

// A longer gap between two wake checks means the machine was asleep.
export const WAKE_GAP_MS = 20_000;
const POLICY_CLOSE = 1008;
const CONNECTING = 0; // WebSocket.CONNECTING
// An opening handshake that the service (or something before it) never answers counts as a
// failed connection once this time is up, as every request has its limit.
export const HANDSHAKE_TIME_LIMIT_MS = REQUEST_TIME_LIMIT_MS;

// Sockets whose handshake ran out of time: their failure is counted already.
const timedOut = new WeakSet<WebSocket>();

function signOut(hub: MainWindowHub): void {
  console.error(
    `[WebSocket] Too many failures (${hub.refs.failureCountRef.current}), logging out...`,
  );
  disconnect(hub, "too many failures");
  try {
    clearToken();
  } catch {
    // the sign-out clears it as well
  }
  hub.onLogout();
}

// Service checks under way, by main window.
const checking = new WeakSet<MainWindowHub["refs"]>();
// Main windows whose service answered with the profile since their last open connection.
const vouched = new WeakSet<MainWindowHub["refs"]>();

// From the fifth failure in a row on, the service is asked first: signed out when it refuses the
// account, waited for when it is away, re-authenticated when it refuses the token. A service that
// answers with the profile may have come back from an outage just before the question: the
// connection gets one more attempt, and the user is signed out when the service answers so again
// after it. The failed socket is given up, so that the close event that follows its error counts
// no further failure.
function checkBeforeSignOut(hub: MainWindowHub): void {
  const { refs } = hub;
  if (checking.has(refs)) return;
  checking.add(refs);
  refs.socketRef.current = null;
  console.warn(
    `[WebSocket] ${refs.failureCountRef.current} failures in a row, asking the service before logging out`,
  );
  void checkService().then((answer) => {
    checking.delete(refs);
    const socket = refs.socketRef.current;
    const trying = socket !== null && (socket.readyState === CONNECTING || isSocketOpen(socket));
    // Gone, or connecting again meanwhile (a wake, a re-authentication): that socket counts anew.
    if (refs.tornDownRef.current || trying) return;
    if (refs.failureCountRef.current < MAX_CONSECUTIVE_FAILURES) return;
    if (answer === "refused" || (answer === "profile" && vouched.has(refs))) {
      signOut(hub);
      return;
    }
    if (answer === "profile") {
      vouched.add(refs);
      console.warn("[WebSocket] The service answers, trying once more before logging out");
    }
    if (answer === "away") {
      console.warn("[WebSocket] The service cannot be reached, trying again");
      showNotConnected(hub);
    }
    // A refused token was announced as "auth:required"; the re-authentication cancels this.
    scheduleReconnect(hub);
  });
}

// Counted failure: a reconnect, or from the fifth in a row the check before a sign-out.
function afterFailure(hub: MainWindowHub): void {
  if (hub.refs.failureCountRef.current >= MAX_CONSECUTIVE_FAILURES) checkBeforeSignOut(hub);
  else scheduleReconnect(hub);
}

export function scheduleReconnect(hub: MainWindowHub): void {
  const { refs } = hub;
  if (!refs.reconnectAllowedRef.current || refs.reconnectTimerRef.current !== null) return;
  const delay = refs.backoffMsRef.current;
  refs.backoffMsRef.current = Math.min(delay * 2, MAX_RECONNECT_DELAY_MS);
  refs.reconnectTimerRef.current = setTimeout(() => {
    refs.reconnectTimerRef.current = null;
    connect(hub);
  }, delay);
}

// Everybody's presence, replacing the whole map; a failure changes nothing.
export async function loadPresenceSnapshot(hub: Pick<MainWindowHub, "refs" | "set">) {
  try {
    const list = await (await presenceRequest())();
    if (hub.refs.tornDownRef.current) return;
    const map = presenceMapFromSnapshot(list);
    // Updates that came before the snapshot go first, so that the snapshot replaces them.
    flushPresence(hub);
    hub.refs.presenceRef.current = map;
    hub.set.setPresence(map);
    const count = Array.isArray(list) ? list.length : 0;
    console.log("[Desktop] Loaded presence snapshot for", count, "buddies");
  } catch (err) {
    console.error("[Desktop] Failed to fetch presence snapshot:", err);
  }
}

function onOpen(hub: MainWindowHub, socket: WebSocket, token: string): void {
  const { refs } = hub;
  if (refs.socketRef.current !== socket) {
    closeQuietly(socket, CLIENT_CLOSE, "reconnect");
    return;
  }
  refs.backoffMsRef.current = FIRST_RECONNECT_DELAY_MS;
  refs.failureCountRef.current = 0;
  vouched.delete(refs);
  clearNotConnected(hub);
  try {
    socket.send(encodeFrame("HELLO", { token, device: "desktop", client: "deskview-main" }));
  } catch {
    // its close event follows
  }
  sendPresenceReport(hub, refs.effectiveStatusRef.current);
  void loadPresenceSnapshot(hub);
}

function onError(hub: MainWindowHub, socket: WebSocket): void {
  const { refs } = hub;
  if (refs.socketRef.current !== socket || timedOut.has(socket)) return;
  countError(hub, socket);
}

// The error of a failed attempt: one failure, the socket closed, a reconnect or the check before
// a sign-out. Its close event counts one more, as for any failed attempt.
function countError(hub: MainWindowHub, socket: WebSocket): void {
  const { refs } = hub;
  refs.failureCountRef.current += 1;
  console.error(
    `[WebSocket] Error occurred, consecutive failures: ${refs.failureCountRef.current}`,
  );
  closeQuietly(socket);
  afterFailure(hub);
}

export const isAuthClose = (code: number, reason: string): boolean =>
  code === POLICY_CLOSE || (reason !== "" && /bad token|policy/i.test(reason));

function onClose(hub: MainWindowHub, socket: WebSocket, code: number, reason: string): void {
  const { refs } = hub;
  if (refs.socketRef.current !== socket) return;
  refs.socketRef.current = null;
  if (isAuthClose(code, reason)) {
    console.warn(`[WebSocket] Auth error (${code}): ${reason}, requesting reauth`);
    cancelReconnect(hub);
    requireReauth(hub, reason === "" ? "ws policy" : `ws ${code} ${reason}`.trim());
    return;
  }
  refs.failureCountRef.current += 1;
  console.log(
    `[WebSocket] Closed (${code}): ${reason}, consecutive failures: ${refs.failureCountRef.current}`,
  );
  afterFailure(hub);
}

function onMessage(hub: MainWindowHub, data: unknown): void {
  if (hub.refs.tornDownRef.current) return;
  if (typeof data !== "string") {
    console.warn("[WebSocket] Ignored frame: not text");
    return;
  }
  dispatchFrame(hub, data);
}

export function connect(hub: MainWindowHub): void {
  const { refs } = hub;
  const token = getToken();
  if (!token) {
    disconnect(hub, "missing token");
    hub.onLogout();
    return;
  }
  if (refs.reauthOpenRef.current) return;
  giveUpSocket(hub, "reconnect");

  let socket: WebSocket;
  try {
    socket = openServiceSocket();
  } catch (err) {
    // No socket, so no events: the failure is counted here.
    refs.failureCountRef.current += 1;
    console.error("[WebSocket] Could not open the connection:", err);
    afterFailure(hub);
    return;
  }
  refs.socketRef.current = socket;
  setTimeout(() => onHandshakeTimeout(hub, socket), HANDSHAKE_TIME_LIMIT_MS);
  socket.addEventListener("open", () => onOpen(hub, socket, token));
  socket.addEventListener("message", (event) => onMessage(hub, event.data));
  socket.addEventListener("error", () => onError(hub, socket));
  socket.addEventListener("close", (event) =>
    onClose(hub, socket, Number(event.code) || 0, String(event.reason ?? "")),
  );
}

// Still connecting at the limit: the user is told, and the attempt fails as one that was refused.
function onHandshakeTimeout(hub: MainWindowHub, socket: WebSocket): void {
  if (hub.refs.socketRef.current !== socket || socket.readyState !== CONNECTING) return;
  console.warn(`[WebSocket] No answer to the opening handshake in ${HANDSHAKE_TIME_LIMIT_MS} ms`);
  timedOut.add(socket);
  showNotConnected(hub);
  countError(hub, socket);
}

export function handleWake(hub: MainWindowHub): void {
  const { refs } = hub;
  console.log("[Wake Detection] System wake detected, forcing reconnect...");
  refs.backoffMsRef.current = FIRST_RECONNECT_DELAY_MS;
  const socket = refs.socketRef.current;
  if (socket) {
    closeQuietly(socket, CLIENT_CLOSE, "wake from sleep");
    refs.socketRef.current = null;
  }
  cancelReconnect(hub);
  if (refs.reconnectAllowedRef.current) connect(hub);
}

// Every 10 s and when the page becomes visible.
export function checkWake(hub: MainWindowHub): void {
  const { lastWakeTickRef } = hub.refs;
  const now = Date.now();
  const gap = now - lastWakeTickRef.current;
  lastWakeTickRef.current = now;
  if (gap > WAKE_GAP_MS) handleWake(hub);
}
