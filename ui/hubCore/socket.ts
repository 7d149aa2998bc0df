// The main window's socket as the rest of the window sees it: where it is opened, whether it is
// open, and sending a frame on it. The connection itself (connect, reconnect, close) is ui/hub's.
import type { MainWindowHub } from "./hubTypes";

// Where the socket is opened is the service client's (tests point it at a stand-in).
export { openServiceSocket, setSocketSetupForTests, type SocketSetup } from "../service";

type SocketHub = Pick<MainWindowHub, "refs">;

const OPEN = 1; // WebSocket.OPEN

export const isSocketOpen = (socket: WebSocket | null | undefined): socket is WebSocket =>
  socket !== null && socket !== undefined && socket.readyState === OPEN;

// `type` first, `data` always present.
export function encodeFrame(type: string, data: object = {}): string {
  return JSON.stringify({ type, data });
}

// The current socket when it is open, else none.
export function openSocketOf(hub: SocketHub): WebSocket | null {
  const socket = hub.refs.socketRef.current;
  return isSocketOpen(socket) ? socket : null;
}

// Sends on the current socket when it is open; otherwise the frame is dropped. True when sent.
export function sendFrame(hub: SocketHub, type: string, data: object = {}): boolean {
  const socket = openSocketOf(hub);
  if (!socket) return false;
  try {
    socket.send(encodeFrame(type, data));
    return true;
  } catch {
    return false;
  }
}
