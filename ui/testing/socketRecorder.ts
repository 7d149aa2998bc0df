// Test helpers of the realtime connection: real sockets to the stand-in service, recorded on the
// client's side, and waits on real time while the page's timers are fake.
import { act } from "@testing-library/react";
import { onTestFinished } from "vitest";
import { WebSocket as NodeWebSocket } from "ws";

import { type SocketSetup, setSocketSetupForTests } from "../service";
import { TEST_WAIT_MS } from "./waits";

// Taken before any test fakes the timers.
const realSetTimeout = globalThis.setTimeout;
const hrtime = process.hrtime.bigint.bind(process.hrtime);
const realNow = () => Number(hrtime() / 1_000_000n);

export interface RecordedSocket {
  url: string;
  // The page's clock when the socket was opened.
  openedAt: number;
  socket: WebSocket;
  sent: string[];
  closes: { code: number | undefined; reason: string | undefined }[];
}

// Every socket the connection opens, at `url`.
export function recordSockets(url: string): RecordedSocket[] {
  const sockets: RecordedSocket[] = [];
  setSocketSetupForTests({
    url,
    open(address) {
      const ws = new NodeWebSocket(address);
      const record: RecordedSocket = {
        url: address,
        openedAt: Date.now(),
        socket: ws as unknown as WebSocket,
        sent: [],
        closes: [],
      };
      const send = ws.send.bind(ws);
      ws.send = ((data: string) => {
        record.sent.push(String(data));
        send(data);
      }) as typeof ws.send;
      const close = ws.close.bind(ws);
      ws.close = (code?: number, reason?: string) => {
        // ws answers the service's close frame through close() too, with its reason as bytes.
        if (typeof reason !== "object") record.closes.push({ code, reason });
        close(code, reason);
      };
      sockets.push(record);
      return record.socket;
    },
  });
  return sockets;
}

export const sentTypes = (record: RecordedSocket | undefined): string[] =>
  (record?.sent ?? []).map((text) => String((JSON.parse(text) as { type: unknown }).type));

// Waits in real time (the sockets' I/O) until `check` passes, letting React apply its updates.
export async function until(check: () => unknown, timeoutMs = TEST_WAIT_MS): Promise<void> {
  const deadline = realNow() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      if ((await check()) !== false) return;
      lastError = new Error("the check gave false");
    } catch (err) {
      lastError = err;
    }
    if (realNow() > deadline) throw lastError;
    await act(() => new Promise<void>((resolve) => realSetTimeout(resolve, 5)));
  }
}

// Real time passes, the fake clock stands still.
export const realPause = (ms: number) =>
  act(() => new Promise<void>((resolve) => realSetTimeout(resolve, ms)));

// The setup that the test's first fake socket replaced; it is back once the test has finished.
let setupBeforeFakes: SocketSetup | null = null;

// A stand-in for the sockets the connection opens from now on in this test: it hears no events,
// and has only the fields given (a readyState, a send, a close). `onOpen` hears every open.
export function offerFakeSocket(
  fields: Partial<Omit<WebSocket, "readyState">> & { readyState?: number },
  onOpen?: () => void,
): WebSocket {
  const socket = { addEventListener: () => undefined, ...fields } as unknown as WebSocket;
  const replaced = setSocketSetupForTests({
    open: () => {
      onOpen?.();
      return socket;
    },
  });
  if (setupBeforeFakes === null) {
    setupBeforeFakes = replaced;
    onTestFinished(() => {
      if (setupBeforeFakes) setSocketSetupForTests(setupBeforeFakes);
      setupBeforeFakes = null;
    });
  }
  return socket;
}
