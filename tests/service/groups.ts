import { randomBytes } from "node:crypto";
import { nowSeconds, type ServiceCore } from "./core";
import type { GroupSession } from "./types";
import type { Connection } from "./ws/hub";

// Group chat sessions. A session lives while it has members; invited users may join (and join
// again after a disconnect) while it lives. Every member's sockets get every message, the
// sender's included: the client shows its own line only when it comes back.

const BODY_LIMIT = 20_000;

function newSessionId(): string {
  return `grp_${randomBytes(9).toString("base64url")}`;
}

function toMembers(core: ServiceCore, session: GroupSession, type: string, data: object): void {
  for (const member of session.members) {
    core.hub.sendToUser(member, type, { sessionId: session.sessionId, ...data });
  }
}

function inviteData(core: ServiceCore, session: GroupSession): Record<string, unknown> {
  return {
    sessionId: session.sessionId,
    fromUserId: session.creatorId,
    fromName: core.store.nameOf(session.creatorId),
  };
}

// Invitees must be buddies of the creator; others are left out. Nothing happens without any.
export function createGroup(
  core: ServiceCore,
  creatorId: number,
  inviteUserIds: number[],
): GroupSession | undefined {
  const invitees = [...new Set(inviteUserIds)].filter(
    (id) => id !== creatorId && core.store.areBuddies(creatorId, id),
  );
  if (invitees.length === 0) return undefined;
  const session: GroupSession = {
    sessionId: newSessionId(),
    creatorId,
    invited: new Set(invitees),
    members: [creatorId],
    messages: [],
    createdAt: nowSeconds(),
  };
  core.store.groups.set(session.sessionId, session);
  core.hub.sendToUser(creatorId, "GROUP_SESSION_CREATED", { sessionId: session.sessionId });
  for (const invitee of invitees) {
    core.hub.sendToUser(invitee, "GROUP_INVITE", inviteData(core, session));
  }
  return session;
}

export function joinGroup(core: ServiceCore, userId: number, sessionId: string): boolean {
  const session = core.store.groups.get(sessionId);
  if (!session) return false;
  const isMember = session.members.includes(userId);
  if (!isMember && !session.invited.has(userId)) return false;
  const others = session.members.filter((id) => id !== userId);
  const memberNames = others.map((id) => core.store.nameOf(id));
  core.hub.sendToUser(userId, "GROUP_SESSION_JOINED", { sessionId, memberNames });
  if (isMember) return true;
  session.members.push(userId);
  for (const other of others) {
    core.hub.sendToUser(other, "GROUP_PARTICIPANT_JOINED", {
      sessionId,
      userId,
      name: core.store.nameOf(userId),
      tsUnix: nowSeconds(),
    });
  }
  return true;
}

export function sendGroupMessage(
  core: ServiceCore,
  userId: number,
  sessionId: string,
  body: string,
  clientMsgId: string,
): boolean {
  const session = core.store.groups.get(sessionId);
  if (!session?.members.includes(userId)) return false;
  if (body.trim() === "" || body.length > BODY_LIMIT) return false;
  const message = {
    msgId: core.store.nextGroupMessageId(),
    fromUserId: userId,
    fromName: core.store.nameOf(userId),
    body,
    clientMsgId,
    tsUnix: nowSeconds(),
  };
  session.messages.push(message);
  toMembers(core, session, "GROUP_MSG_RECV", {
    msgId: message.msgId,
    fromUserId: message.fromUserId,
    fromName: message.fromName,
    body: message.body,
    tsUnix: message.tsUnix,
  });
  return true;
}

export function leaveGroup(
  core: ServiceCore,
  userId: number,
  sessionId: string,
  reason: "left" | "disconnected",
): boolean {
  const session = core.store.groups.get(sessionId);
  if (!session?.members.includes(userId)) return false;
  session.members = session.members.filter((id) => id !== userId);
  // Leaving on purpose ends the invitation; a dropped connection keeps it for a re-join.
  if (reason === "left") session.invited.delete(userId);
  if (session.members.length === 0) {
    core.store.groups.delete(sessionId);
    return true;
  }
  toMembers(core, session, "GROUP_PARTICIPANT_LEFT", {
    userId,
    name: core.store.nameOf(userId),
    reason,
    tsUnix: nowSeconds(),
  });
  return true;
}

export function leaveAllGroups(core: ServiceCore, userId: number): void {
  for (const session of [...core.store.groups.values()]) {
    leaveGroup(core, userId, session.sessionId, "disconnected");
  }
}

// On HELLO: the invitations of live sessions that the user is not a member of.
export function resendInvites(core: ServiceCore, conn: Connection, userId: number): void {
  for (const session of core.store.groups.values()) {
    if (session.invited.has(userId) && !session.members.includes(userId)) {
      core.hub.send(conn, "GROUP_INVITE", inviteData(core, session));
    }
  }
}
