// A peer that speaks the realtime protocol itself over a raw socket, for what only a client can
// do (start a group session, join it, send into it), with whatever texts the test gives it.
import { WebSocket } from "ws";

import type { StandIn } from "../harness/service";
import { waitFor } from "../harness/wait";

export interface Frame {
  type: string;
  data: Record<string, unknown>;
}

export interface Peer {
  send(type: string, data: Record<string, unknown>): void;
  // The first received frame of that type that passes `match`, waiting for it.
  frame(type: string, match?: (data: Record<string, unknown>) => boolean): Promise<Frame>;
  // Every frame of that type received so far, in order.
  frames(type: string): Frame[];
  close(): Promise<void>;
}

export async function connectPeer(service: StandIn, userId: number): Promise<Peer> {
  const socket = new WebSocket(service.wsUrl);
  const received: Frame[] = [];
  socket.on("message", (raw: Buffer) => {
    try {
      received.push(JSON.parse(raw.toString()) as Frame);
    } catch {
      // not a frame
    }
  });
  await new Promise<void>((resolve, reject) => {
    socket.once("open", () => resolve());
    socket.once("error", reject);
  });
  const send = (type: string, data: Record<string, unknown>) =>
    socket.send(JSON.stringify({ type, data }));
  send("HELLO", { token: service.control.issueToken(userId), device: "desktop", client: "peer" });
  await waitFor(`peer ${userId} to be let in`, () =>
    service.control.sockets({ userId }).length > 0 ? true : undefined,
  );
  return {
    send,
    frame: (type, match = () => true) =>
      waitFor(`peer ${userId} to receive ${type}`, () =>
        received.find((frame) => frame.type === type && match(frame.data)),
      ),
    frames: (type) => received.filter((frame) => frame.type === type),
    close: () =>
      new Promise<void>((resolve) => {
        if (socket.readyState === WebSocket.CLOSED) {
          resolve();
          return;
        }
        socket.once("close", () => resolve());
        socket.close(1000);
      }),
  };
}
