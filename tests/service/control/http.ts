import type { IncomingMessage } from "node:http";
import { readJsonObject } from "../http/body";
import { json, text, type Reply } from "../http/reply";
import type { StopMode } from "../listener";
import { ALL_STATES } from "../presence";
import {
  asObject,
  readArray,
  readBoolean,
  readId,
  readNumber,
  readText,
  type JsonObject,
} from "../readers";
import type { Attachment, Presence } from "../types";
import type { Control, FrameFilter } from "./api";

// The control API over HTTP, under /_control/, for tests that drive the client from another
// process. Each route maps onto one function of Control; README.md lists them.

export interface ControlReply {
  reply: Reply;
  // Runs once the reply has been sent (stopping the listener must not cut its own answer).
  after?: () => void;
}

class BadInput extends Error {}

function need<T>(value: T | undefined, what: string): T {
  if (value === undefined) throw new BadInput(`${what} is required`);
  return value;
}

function optionalId(obj: JsonObject, key: string): number | undefined {
  if (obj[key] === undefined || obj[key] === null) return undefined;
  return need(readId(obj, key), key);
}

function queryObject(url: URL): JsonObject {
  return Object.fromEntries(url.searchParams.entries());
}

function frameFilter(query: JsonObject): FrameFilter {
  const filter: FrameFilter = {};
  const userId = optionalId(query, "userId");
  const socketId = optionalId(query, "socketId");
  const type = readText(query, "type");
  const dir = readText(query, "dir");
  const afterSeq = readNumber(query, "afterSeq");
  if (userId !== undefined) filter.userId = userId;
  if (socketId !== undefined) filter.socketId = socketId;
  if (type !== undefined) filter.type = type;
  if (dir === "toClient" || dir === "fromClient") filter.dir = dir;
  else if (dir !== undefined) throw new BadInput("dir is toClient or fromClient");
  if (afterSeq !== undefined) filter.afterSeq = afterSeq;
  return filter;
}

function presenceChange(body: JsonObject): Partial<Presence> {
  const change: Partial<Presence> = {};
  const state = readText(body, "state");
  if (state !== undefined) {
    const known = ALL_STATES.find((s) => s === state);
    if (!known) throw new BadInput(`state is one of ${ALL_STATES.join(", ")}`);
    change.state = known;
  }
  for (const key of ["note", "nowPlaying", "device"] as const) {
    const value = readText(body, key);
    if (value !== undefined) change[key] = value;
  }
  return change;
}

function attachmentsOf(body: JsonObject): Attachment[] {
  return (readArray(body, "attachments") ?? []).map((item) => {
    const obj = asObject(item) ?? {};
    return {
      id: need(readText(obj, "id"), "attachment id"),
      mime: readText(obj, "mime") ?? "application/octet-stream",
      filename: readText(obj, "filename") ?? "file",
      sha256: readText(obj, "sha256") ?? "",
    };
  });
}

function textHeaders(given: unknown): Record<string, string> {
  const obj = asObject(given);
  if (obj === undefined) throw new BadInput("headers is an object of texts");
  const headers: Record<string, string> = {};
  for (const [name, value] of Object.entries(obj)) {
    if (typeof value !== "string") throw new BadInput(`header ${name} is a text`);
    headers[name] = value;
  }
  return headers;
}

function ruleScope(body: JsonObject) {
  const times = readNumber(body, "times");
  const method = readText(body, "method");
  return {
    path: need(readText(body, "path"), "path"),
    ...(method !== undefined ? { method } : {}),
    ...(times !== undefined ? { times } : {}),
  };
}

async function dispatch(control: Control, req: IncomingMessage, url: URL): Promise<ControlReply> {
  const method = req.method ?? "GET";
  const route = `${method} ${url.pathname.slice("/_control".length)}`;
  const query = queryObject(url);
  const body: JsonObject =
    method === "POST" ? await readJsonObject(req).catch((): JsonObject => ({})) : {};
  const ok = { reply: json({ ok: true }) };

  switch (route) {
    case "POST /reset":
      control.reset(body.seed === undefined ? {} : { seed: readBoolean(body, "seed") });
      return ok;
    case "GET /users":
      return { reply: json(control.users()) };
    case "POST /users": {
      const imId = readText(body, "imId");
      return {
        reply: json(
          control.addUser({
            email: need(readText(body, "email"), "email"),
            password: need(readText(body, "password"), "password"),
            displayName: need(readText(body, "displayName"), "displayName"),
            ...(imId !== undefined ? { imId } : {}),
          }),
        ),
      };
    }
    case "POST /buddies":
      control.linkBuddies(
        need(readId(body, "userId"), "userId"),
        need(readId(body, "buddyId"), "buddyId"),
      );
      return ok;
    case "POST /buddies/remove":
      control.unlinkBuddies(
        need(readId(body, "userId"), "userId"),
        need(readId(body, "buddyId"), "buddyId"),
      );
      return ok;
    case "POST /buddy-requests":
      control.addBuddyRequest(
        need(readId(body, "fromUserId"), "fromUserId"),
        need(readId(body, "toUserId"), "toUserId"),
      );
      return ok;
    case "POST /presence":
      control.setPresence(need(readId(body, "userId"), "userId"), presenceChange(body));
      return ok;
    case "POST /tokens": {
      const userId = need(readId(body, "userId"), "userId");
      const token = control.issueToken(userId, readNumber(body, "ttlSeconds"));
      return { reply: json({ token }) };
    }
    case "POST /invites":
      control.addInviteCode(
        need(readText(body, "code"), "code"),
        body.reusable === undefined ? true : readBoolean(body, "reusable"),
      );
      return ok;
    case "POST /messages":
      return {
        reply: json(
          control.sendMessage({
            fromUserId: need(readId(body, "fromUserId"), "fromUserId"),
            toUserId: need(readId(body, "toUserId"), "toUserId"),
            body: readText(body, "body") ?? "",
            attachments: attachmentsOf(body),
            acknowledged: body.acknowledged === true,
          }),
        ),
      };
    case "GET /messages": {
      const userId = optionalId(query, "userId");
      return { reply: json(control.messages(userId === undefined ? {} : { userId })) };
    }
    case "GET /acks": {
      const userId = optionalId(query, "userId");
      return { reply: json(control.acks(userId === undefined ? {} : { userId })) };
    }
    case "GET /upgrades":
      return { reply: json(control.upgrades()) };
    case "GET /groups":
      return { reply: json(control.groups()) };
    case "GET /push-subscriptions":
      return { reply: json(control.pushSubscriptions()) };
    case "GET /sockets": {
      const userId = optionalId(query, "userId");
      return { reply: json(control.sockets(userId === undefined ? {} : { userId })) };
    }
    case "POST /sockets/close": {
      const userId = optionalId(body, "userId");
      const code = readNumber(body, "code");
      const reason = readText(body, "reason");
      const count = control.closeSockets({
        ...(userId !== undefined ? { userId } : {}),
        ...(code !== undefined ? { code } : {}),
        ...(reason !== undefined ? { reason } : {}),
      });
      return { reply: json({ count }) };
    }
    case "POST /sockets/terminate": {
      const userId = optionalId(body, "userId");
      return {
        reply: json({ count: control.terminateSockets(userId === undefined ? {} : { userId }) }),
      };
    }
    case "POST /sockets/cut-off-after": {
      const times = readNumber(body, "times");
      control.cutOffAfter({
        userId: need(readId(body, "userId"), "userId"),
        type: need(readText(body, "type"), "type"),
        ...(times !== undefined ? { times } : {}),
      });
      return ok;
    }
    case "POST /sockets/burst": {
      const userId = optionalId(body, "userId");
      const given = need(readArray(body, "texts"), "texts");
      const texts = given.filter((item): item is string => typeof item === "string");
      if (texts.length !== given.length) throw new BadInput("texts holds only texts");
      const burst = {
        ...(userId !== undefined ? { userId } : {}),
        texts,
        count: need(readNumber(body, "count"), "count"),
        perSecond: need(readNumber(body, "perSecond"), "perSecond"),
      };
      return { reply: json(await control.sendBurst(burst)) };
    }
    case "POST /sockets/send": {
      const userId = optionalId(body, "userId");
      const raw = need(readText(body, "text"), "text");
      return {
        reply: json({
          count: control.sendRaw({ ...(userId !== undefined ? { userId } : {}), text: raw }),
        }),
      };
    }
    case "GET /frames":
      return {
        reply: json({
          frames: control.frames(frameFilter(query)),
          lastSeq: control.lastFrameSeq(),
        }),
      };
    case "GET /frames/wait": {
      const timeoutMs = readNumber(query, "timeoutMs");
      try {
        const entry = await control.waitForFrame({
          ...frameFilter(query),
          ...(timeoutMs !== undefined ? { timeoutMs } : {}),
        });
        return { reply: json(entry) };
      } catch (error) {
        return { reply: text(408, error instanceof Error ? error.message : String(error)) };
      }
    }
    case "POST /frames/clear":
      control.clearFrames();
      return ok;
    case "GET /overrides":
      return { reply: json(control.overrides()) };
    case "POST /overrides/response": {
      const contentType = readText(body, "contentType");
      const headers = body.headers === undefined ? undefined : textHeaders(body.headers);
      const id = control.forceResponse({
        ...ruleScope(body),
        status: need(readNumber(body, "status"), "status"),
        ...(body.body !== undefined ? { body: body.body } : {}),
        ...(contentType !== undefined ? { contentType } : {}),
        ...(headers !== undefined ? { headers } : {}),
      });
      return { reply: json({ id }) };
    }
    case "POST /overrides/delay":
      return {
        reply: json({
          id: control.delayRoute({ ...ruleScope(body), ms: need(readNumber(body, "ms"), "ms") }),
        }),
      };
    case "POST /overrides/hold":
      return { reply: json({ id: control.holdRoute(ruleScope(body)) }) };
    case "POST /overrides/remove":
      return { reply: json({ removed: control.removeOverride(need(readId(body, "id"), "id")) }) };
    case "POST /overrides/clear":
      control.clearOverrides();
      return ok;
    case "GET /listening":
      return { reply: json({ listening: control.isListening() }) };
    case "POST /listening/stop": {
      const mode: StopMode = readText(body, "mode") === "close" ? "close" : "drop";
      const restartAfterMs = readNumber(body, "restartAfterMs");
      return {
        ...ok,
        after: () => {
          void control.stopListening({ mode }).then(() => {
            if (restartAfterMs === undefined) return;
            setTimeout(() => void control.startListening(), restartAfterMs);
          });
        },
      };
    }
    case "POST /listening/start":
      await control.startListening();
      return ok;
    default:
      return { reply: text(404, `no control route ${route}`) };
  }
}

export async function handleControl(
  control: Control,
  req: IncomingMessage,
  url: URL,
): Promise<ControlReply> {
  try {
    return await dispatch(control, req, url);
  } catch (error) {
    return { reply: text(400, error instanceof Error ? error.message : String(error)) };
  }
}
