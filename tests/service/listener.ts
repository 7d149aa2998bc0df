import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { WebSocket } from "ws";
import { handleRequest, handleUpgrade, serveControl, type FrontDoor } from "./http/server";
import { text, writeReply } from "./http/reply";

// The listening socket, which tests may stop and start again on the same port while the
// service's state stays.

export type StopMode = "drop" | "close";

const CLOSE_GRACE_MS = 1_000;

function listen(server: Server, port: number, host: string): Promise<number> {
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => {
      server.off("error", reject);
      resolve((server.address() as AddressInfo).port);
    });
  });
}

function close(server: Server): Promise<void> {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

// An idle connection is left for the client to close. A service that closes it first races a
// client that is about to send on it, and a request that a busy machine was merely slow to send
// fails as if the service could not be reached.
const IDLE_CONNECTION_MS = 120_000;

function keepIdleConnectionsOpen(server: Server): void {
  server.keepAliveTimeout = IDLE_CONNECTION_MS;
}

export class Listener {
  private server: Server | undefined;

  constructor(
    private readonly door: FrontDoor,
    readonly host: string,
    public port: number,
  ) {}

  get listening(): boolean {
    return this.server !== undefined;
  }

  async start(): Promise<void> {
    if (this.server) return;
    const server = createServer((req, res) => handleRequest(this.door, req, res));
    server.on("upgrade", (req, socket, head: Buffer) =>
      handleUpgrade(this.door, req, socket, head),
    );
    keepIdleConnectionsOpen(server);
    this.port = await listen(server, this.port, this.host);
    this.server = server;
  }

  // "drop" ends every socket without a close frame, as a crash or a network loss would;
  // "close" sends 1001 "going away" first.
  async stop(mode: StopMode = "drop"): Promise<void> {
    const server = this.server;
    if (!server) return;
    this.server = undefined;
    const sockets = this.door.core.hub.all().map((conn) => conn.ws);
    if (mode === "close") {
      // A client that does not answer the close frame is cut off after a grace period.
      await Promise.all(
        sockets.map(
          (ws) =>
            new Promise<void>((resolve) => {
              if (ws.readyState === WebSocket.CLOSED) return resolve();
              const done = (): void => {
                clearTimeout(timer);
                resolve();
              };
              const timer = setTimeout(done, CLOSE_GRACE_MS);
              ws.once("close", done);
              ws.close(1001, "going away");
            }),
        ),
      );
    }
    for (const ws of sockets) ws.terminate();
    for (const connection of this.door.held) connection.destroy();
    await close(server);
  }
}

// A second, loopback-only port that serves the control API alone and stays up while the
// service's own port is stopped.
export async function startControlListener(
  door: FrontDoor,
  host: string,
  port: number,
): Promise<{ port: number; stop(): Promise<void> }> {
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? "/", "http://stand-in");
    if (!url.pathname.startsWith("/_control/")) {
      writeReply(res, text(404, "not found"), {});
      return;
    }
    serveControl(door, req, res, url).catch((error: unknown) => {
      if (!res.headersSent) writeReply(res, text(500, String(error)), {});
    });
  });
  keepIdleConnectionsOpen(server);
  const actual = await listen(server, port, host);
  return { port: actual, stop: () => close(server) };
}
