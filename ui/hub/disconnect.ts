// Closing the main window's socket from this side; with disconnect, no reconnect follows.
import { encodeFrame, isSocketOpen, type MainWindowHub } from "../hubCore";

type SocketHub = Pick<MainWindowHub, "refs">;

export const CLIENT_CLOSE = 1000;

export function closeQuietly(socket: WebSocket, code?: number, reason?: string): void {
  try {
    if (code === undefined) socket.close();
    else socket.close(code, reason);
  } catch {
    // already closing
  }
}

export function cancelReconnect(hub: SocketHub): void {
  const { reconnectTimerRef } = hub.refs;
  if (reconnectTimerRef.current !== null) clearTimeout(reconnectTimerRef.current);
  reconnectTimerRef.current = null;
}

// Closes the current socket from this side, with "GOODBYE" first when it is open.
export function giveUpSocket(hub: SocketHub, reason: string): void {
  cancelReconnect(hub);
  const { socketRef } = hub.refs;
  const socket = socketRef.current;
  if (socket) {
    if (isSocketOpen(socket)) {
      try {
        socket.send(encodeFrame("GOODBYE"));
      } catch {
        // closed meanwhile
      }
    }
    closeQuietly(socket, CLIENT_CLOSE, reason);
  }
  socketRef.current = null;
}

export function disconnect(hub: SocketHub, reason = "client disconnect"): void {
  hub.refs.reconnectAllowedRef.current = false;
  giveUpSocket(hub, reason);
}
