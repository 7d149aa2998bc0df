// The main window's socket as the connection opens it: where, with what, and the frames' form.
// Where the socket is opened is the service client's (tests point it at a stand-in).
export { openServiceSocket, setSocketSetupForTests, type SocketSetup } from "../service";

const OPEN = 1; // WebSocket.OPEN

export const isSocketOpen = (socket: WebSocket | null | undefined): socket is WebSocket =>
  socket !== null && socket !== undefined && socket.readyState === OPEN;

// `type` first, `data` always present.
export function encodeFrame(type: string, data: object = {}): string {
  return JSON.stringify({ type, data });
}
