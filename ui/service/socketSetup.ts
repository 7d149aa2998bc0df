// Where and with what the main window's socket is opened: the web view's WebSocket at WS_URL,
// unless a test points it at a stand-in service.
import { WS_URL } from "./config";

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

// A new socket to the service (or to the test's stand-in).
export function openServiceSocket(): WebSocket {
  return socketSetup.open(socketSetup.url);
}
