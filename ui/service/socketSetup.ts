// Where and with what the main window's socket is opened: the web view's WebSocket at WS_URL,
// unless a test points it at a stand-in service.
import { WS_URL } from "./config";

export interface SocketSetup {
  url: string;
  open(url: string): WebSocket;
}

const pageSocket: SocketSetup = { url: WS_URL, open: (url) => new WebSocket(url) };
let socketSetup = pageSocket;

export function setSocketSetupForTests(setup: Partial<SocketSetup> | undefined): void {
  socketSetup = { ...pageSocket, ...setup };
}

// A new socket to the service (or to the test's stand-in).
export function openServiceSocket(): WebSocket {
  return socketSetup.open(socketSetup.url);
}
