// The realtime connection. Placeholder until the connection work lands: connect opens nothing and
// the wake check only notes its tick; disconnect already forbids reconnecting and closes a socket.
import type { MainWindowHub } from "./hubTypes";

type ConnectionHub = Pick<MainWindowHub, "refs">;

export function connect(hub: ConnectionHub): void {
  void hub;
}

export function disconnect(hub: ConnectionHub, reason = "client disconnect"): void {
  const { refs } = hub;
  refs.reconnectAllowedRef.current = false;
  if (refs.reconnectTimerRef.current !== null) clearTimeout(refs.reconnectTimerRef.current);
  refs.reconnectTimerRef.current = null;
  try {
    refs.socketRef.current?.close(1000, reason);
  } catch {
    // a failed close changes nothing
  }
  refs.socketRef.current = null;
}

// Every 10 s and when the page becomes visible.
export function checkWake(hub: ConnectionHub): void {
  hub.refs.lastWakeTickRef.current = Date.now();
}
