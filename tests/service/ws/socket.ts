import type { RawData, WebSocket } from "ws";
import { nowSeconds, type ServiceCore } from "../core";
import { acknowledge, deliverUnacknowledged } from "../delivery";
import {
  createGroup,
  joinGroup,
  leaveAllGroups,
  leaveGroup,
  resendInvites,
  sendGroupMessage,
} from "../groups";
import { clip, fanOutPresence, OFFLINE, REPORTABLE_STATES, updatePresence } from "../presence";
import { asObject, parseJson, readBoolean, readId, readText, toId } from "../readers";
import type { Frame } from "../types";
import type { Connection } from "./hub";

// One client socket: HELLO first, then the frames of the realtime protocol.

export const POLICY_CLOSE = 1008;

function rawBytes(raw: RawData): Buffer {
  if (Buffer.isBuffer(raw)) return raw;
  if (Array.isArray(raw)) return Buffer.concat(raw);
  return Buffer.from(raw);
}

function parseFrame(text: string): Frame | undefined {
  const obj = asObject(parseJson(text));
  if (!obj || typeof obj.type !== "string") return undefined;
  return { type: obj.type, data: asObject(obj.data) ?? {} };
}

export function attachSocket(
  core: ServiceCore,
  ws: WebSocket,
  remoteAddress: string,
  helloTimeoutMs: number,
): void {
  const conn = core.hub.add(ws, remoteAddress);
  const helloTimer =
    helloTimeoutMs > 0
      ? setTimeout(() => {
          if (conn.userId === null) ws.close(POLICY_CLOSE, "policy");
        }, helloTimeoutMs)
      : undefined;
  helloTimer?.unref();

  ws.on("message", (raw, isBinary) => {
    // A socket forgotten by a reset is on its way out; what it still says counts for nothing.
    if (!core.hub.knows(conn)) return;
    const bytes = rawBytes(raw);
    const text = isBinary ? `<binary ${bytes.length} bytes>` : bytes.toString("utf8");
    const entry = core.hub.record(conn, "fromClient", text);
    const frame = isBinary ? undefined : parseFrame(text);
    if (conn.userId === null) {
      if (frame?.type === "HELLO") hello(core, conn, frame.data);
      else ws.close(POLICY_CLOSE, "policy");
      clearTimeout(helloTimer);
    } else if (!frame) {
      core.debug(`socket ${conn.id}: ignored a frame that is not JSON: ${text.slice(0, 200)}`);
    } else {
      handleFrame(core, conn, conn.userId, frame);
    }
    entry.userId = conn.userId;
    core.hub.announce(entry);
  });

  ws.on("error", (error) => core.debug(`socket ${conn.id}: ${error.message}`));

  ws.on("close", (code, reason) => {
    clearTimeout(helloTimer);
    core.debug(`socket ${conn.id} closed: ${code} ${reason.toString("utf8")}`);
    const userId = conn.userId;
    const left = core.hub.remove(conn);
    if (userId === null || left === "unknown" || left === "anonymous") return;
    if (left === "last") {
      leaveAllGroups(core, userId);
      updatePresence(core, userId, OFFLINE);
      return;
    }
    // Another socket stays: its device is the one buddies see.
    const remaining = core.hub.socketsOf(userId).at(-1);
    const user = core.store.users.get(userId);
    if (remaining && user && user.presence.device !== remaining.device) {
      updatePresence(core, userId, { device: remaining.device });
    }
  });
}

function hello(core: ServiceCore, conn: Connection, data: Record<string, unknown>): void {
  const check = core.tokens.verify(readText(data, "token") ?? "", nowSeconds());
  const user = check.ok ? core.store.users.get(check.userId) : undefined;
  if (!user) {
    conn.ws.close(POLICY_CLOSE, "bad token");
    return;
  }
  const device = clip(readText(data, "device")?.trim() || "desktop");
  const first = core.hub.bind(conn, user.userId, device, readText(data, "client") ?? "");
  user.presence = first
    ? { state: "online", note: "", nowPlaying: "", device }
    : { ...user.presence, device };
  fanOutPresence(core, user.userId);
  deliverUnacknowledged(core, conn, user.userId);
  resendInvites(core, conn, user.userId);
}

function handleFrame(core: ServiceCore, conn: Connection, userId: number, frame: Frame): void {
  const { data } = frame;
  const { store, hub } = core;
  switch (frame.type) {
    case "PRESENCE_REPORT": {
      const state = REPORTABLE_STATES.find((s) => s === readText(data, "state"));
      if (!state) break;
      updatePresence(core, userId, {
        state,
        note: clip(readText(data, "note") ?? ""),
        nowPlaying: clip(readText(data, "nowPlaying") ?? ""),
      });
      return;
    }
    case "TYPING": {
      const to = readId(data, "toUserId");
      if (to === undefined || !store.areBuddies(userId, to)) break;
      hub.sendToUser(to, "TYPING_UPDATE", {
        fromUserId: userId,
        isTyping: readBoolean(data, "isTyping"),
      });
      return;
    }
    case "NUDGE": {
      const to = readId(data, "toUserId");
      if (to === undefined || !store.areBuddies(userId, to)) break;
      hub.sendToUser(to, "NUDGE_RECV", { fromUserId: userId });
      return;
    }
    case "MSG_ACK": {
      const msgId = readText(data, "msgId") ?? "";
      if (msgId === "") break;
      acknowledge(core, conn, userId, msgId);
      return;
    }
    case "GOODBYE":
      conn.ws.close(1000, "goodbye");
      return;
    case "CREATE_GROUP_SESSION": {
      const ids = (Array.isArray(data.inviteUserIds) ? data.inviteUserIds : [])
        .map(toId)
        .filter((id): id is number => id !== undefined);
      if (createGroup(core, userId, ids)) return;
      break;
    }
    case "JOIN_GROUP_SESSION":
      if (joinGroup(core, userId, readText(data, "sessionId") ?? "")) return;
      break;
    case "GROUP_MSG_SEND": {
      const sessionId = readText(data, "sessionId") ?? "";
      const body = readText(data, "body") ?? "";
      if (sendGroupMessage(core, userId, sessionId, body, readText(data, "clientMsgId") ?? "")) {
        return;
      }
      break;
    }
    case "LEAVE_GROUP_SESSION":
      if (leaveGroup(core, userId, readText(data, "sessionId") ?? "", "left")) return;
      break;
    default:
      core.debug(`socket ${conn.id}: ignored a frame of unknown type ${frame.type}`);
      return;
  }
  core.debug(`socket ${conn.id}: ignored ${frame.type} ${JSON.stringify(data).slice(0, 200)}`);
}
