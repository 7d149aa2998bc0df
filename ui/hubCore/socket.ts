// The main window's socket as the connection opens it: where, with what, and the frames' form.
import { WS_URL } from "../service";

const OPEN = 1; // WebSocket.OPEN

// Where and with what the socket is opened: the web view's WebSocket at WS_URL, unless a test
// points it at a stand-in service.
export interface SocketSetup {
  url: string;
  open(url: string): WebSocket;
}

const pageSocket: SocketSetup = { url: WS_URL, open: (url) => new WebSocket(url) };
let socketSetup = pageSocket;

// Returns the setup it replaced.
export function setSocketSetupForTests(setup: Partial<SocketSetup> | undefined): SocketSetup {
  const replaced = socketSetup;
  socketSetup = { ...pageSocket, ...setup };
  return replaced;
}

export const isSocketOpen = (socket: WebSocket | null | undefined): socket is WebSocket =>
  socket !== null && socket !== undefined && socket.readyState === OPEN;

// `type` first, `data` always present.
export function encodeFrame(type: string, data: object = {}): string {
  return JSON.stringify({ type, data });
}

// A new socket to the service (or to the test's stand-in).
export function openServiceSocket(): WebSocket {
  return socketSetup.open(socketSetup.url);
}
