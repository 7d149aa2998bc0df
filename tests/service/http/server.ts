import type { IncomingMessage, ServerResponse } from "node:http";
import type { Duplex } from "node:stream";
import { STATUS_CODES } from "node:http";
import type { WebSocketServer } from "ws";
import type { ControlReply } from "../control/http";
import type { Overrides } from "../control/overrides";
import { nowSeconds, type ServiceCore } from "../core";
import { ServiceError } from "../errors";
import { bearerToken } from "../tokens";
import { attachSocket } from "../ws/socket";
import { readBody, readJsonObject } from "./body";
import { corsHeaders, isAllowedOrigin } from "./cors";
import { empty, text, writeReply, type Reply } from "./reply";
import { findRoute, type RequestContext, type Route } from "./router";

// The front door: CORS, the control API, test overrides, routing, sign-in checks, and the
// WebSocket upgrade on /ws.

export interface FrontDoor {
  core: ServiceCore;
  routes: readonly Route[];
  overrides: Overrides;
  allowedOrigins: ReadonlySet<string>;
  helloTimeoutMs: number;
  wss: WebSocketServer;
  // The connections of held requests, cut off when the port closes.
  held: Set<Duplex>;
  control(req: IncomingMessage, url: URL): Promise<ControlReply>;
}

export function isLoopback(address: string | undefined): boolean {
  return address === "::1" || /^(::ffff:)?127\./.test(address ?? "");
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function originOf(req: IncomingMessage): string | undefined {
  const origin = req.headers.origin;
  return typeof origin === "string" ? origin : undefined;
}

// Waits out a delay rule, then hands back the response rule that applies, if any. A held request
// waits for good: its connection stays open until the client or the port closes it.
async function applyOverrides(
  door: FrontDoor,
  method: string,
  pathname: string,
  connection: Duplex,
) {
  if (door.overrides.take("hold", method, pathname)) {
    door.held.add(connection);
    connection.once("close", () => door.held.delete(connection));
    await new Promise<never>(() => undefined);
  }
  const delay = door.overrides.take("delay", method, pathname);
  if (delay) await sleep(delay.ms);
  return door.overrides.take("response", method, pathname);
}

async function route(door: FrontDoor, req: IncomingMessage, url: URL): Promise<Reply> {
  const method = req.method ?? "GET";
  const match = findRoute(door.routes, method, url.pathname);
  if (match.kind === "none") return text(404, "not found");
  if (match.kind === "wrong method") return text(405, "method not allowed");
  const ctx: RequestContext = {
    core: door.core,
    req,
    url,
    params: match.params,
    readJson: () => readJsonObject(req),
    readBytes: (limit) => readBody(req, limit),
  };
  const r = match.route;
  if (r.public === true) return r.handle(ctx);
  const check = door.core.tokens.verify(bearerToken(req.headers.authorization), nowSeconds());
  if (!check.ok) return text(401, check.reason);
  const user = door.core.store.users.get(check.userId);
  if (!user) return text(401, "bad token");
  return r.handle({ ...ctx, user });
}

// The control API: loopback callers only, no CORS, no sign-in.
export async function serveControl(
  door: FrontDoor,
  req: IncomingMessage,
  res: ServerResponse,
  url: URL,
): Promise<void> {
  if (!isLoopback(req.socket.remoteAddress)) {
    writeReply(res, text(403, "control API only from loopback"), {});
    return;
  }
  const { reply, after } = await door.control(req, url);
  if (after) res.once("finish", after);
  writeReply(res, reply, {});
}

async function serve(door: FrontDoor, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? "/", "http://stand-in");
  const method = req.method ?? "GET";

  if (url.pathname.startsWith("/_control/")) {
    await serveControl(door, req, res, url);
    return;
  }

  const origin = originOf(req);
  const cors = corsHeaders(origin, door.allowedOrigins);
  const forced = await applyOverrides(door, method, url.pathname, req.socket);
  let reply: Reply;
  if (forced) {
    reply = {
      kind: "bytes",
      status: forced.status,
      bytes: Buffer.from(forced.body, forced.bodyEncoding),
      contentType: forced.contentType,
      headers: forced.headers,
    };
  } else if (method === "OPTIONS") {
    reply = isAllowedOrigin(origin, door.allowedOrigins)
      ? empty(204)
      : text(403, "origin not allowed");
  } else {
    reply = await route(door, req, url);
  }
  writeReply(res, reply, cors);
  door.core.debug(`${method} ${url.pathname}${url.search} -> ${reply.status}`);
}

export function handleRequest(door: FrontDoor, req: IncomingMessage, res: ServerResponse): void {
  serve(door, req, res).catch((error: unknown) => {
    const status = error instanceof ServiceError ? error.status : 500;
    const message = error instanceof ServiceError ? error.message : "internal error";
    if (status === 500)
      door.core.log(`internal error on ${req.method} ${req.url}: ${String(error)}`);
    if (res.headersSent) {
      res.destroy();
      return;
    }
    // A refused body may still be arriving; the reply goes out and the connection closes.
    if (status === 413) res.setHeader("Connection", "close");
    writeReply(res, text(status, message), corsHeaders(originOf(req), door.allowedOrigins));
  });
}

function refuseUpgrade(socket: Duplex, status: number, body: string): void {
  const reason = STATUS_CODES[status] ?? "Error";
  socket.end(
    `HTTP/1.1 ${status} ${reason}\r\nContent-Type: text/plain; charset=utf-8\r\n` +
      `Content-Length: ${Buffer.byteLength(body)}\r\nConnection: close\r\n\r\n${body}`,
  );
}

export function handleUpgrade(
  door: FrontDoor,
  req: IncomingMessage,
  socket: Duplex,
  head: Buffer,
): void {
  const url = new URL(req.url ?? "/", "http://stand-in");
  if (url.pathname !== "/ws") {
    refuseUpgrade(socket, 404, "not found");
    return;
  }
  // Any page origin may open the socket: the token in HELLO is what lets it in.
  door.core.debug(
    `WebSocket from ${req.socket.remoteAddress ?? ""}, origin ${originOf(req) ?? "none"}`,
  );
  socket.on("error", () => socket.destroy());
  const attempt = door.core.hub.recordUpgrade();
  applyOverrides(door, "GET", "/ws", socket)
    .then((forced) => {
      attempt.accepted = !forced;
      if (forced) {
        refuseUpgrade(socket, forced.status, forced.body);
        return;
      }
      if (socket.destroyed) return;
      door.wss.handleUpgrade(req, socket, head, (ws) => {
        attachSocket(door.core, ws, req.socket.remoteAddress ?? "", door.helloTimeoutMs);
      });
    })
    .catch(() => socket.destroy());
}
