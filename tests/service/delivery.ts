import { nowSeconds, type ServiceCore } from "./core";
import type { Attachment, Message } from "./types";
import type { Connection } from "./ws/hub";

// One-to-one messages: stored for history and unread counts, pushed as MSG_RECV to every
// socket of the recipient, and pushed again on each HELLO until the recipient acknowledges.

function recvData(message: Message): Record<string, unknown> {
  return {
    fromUserId: message.fromUserId,
    body: message.body,
    msgId: message.msgId,
    tsUnix: message.tsUnix,
    attachments: message.attachments,
  };
}

export function storeAndDeliver(
  core: ServiceCore,
  fromUserId: number,
  toUserId: number,
  body: string,
  attachments: Attachment[],
): Message {
  const { msgId, seq } = core.store.nextMessageId();
  const message: Message = {
    msgId,
    seq,
    fromUserId,
    toUserId,
    body,
    attachments,
    tsUnix: nowSeconds(),
    ackedAt: null,
    readAt: null,
  };
  core.store.messages.push(message);
  for (const attachment of attachments) {
    const stored = core.store.attachments.get(attachment.id);
    stored?.readers.add(fromUserId);
    stored?.readers.add(toUserId);
  }
  const sockets = core.hub.sendToUser(toUserId, "MSG_RECV", recvData(message));
  core.debug(`message ${msgId} ${fromUserId} -> ${toUserId}, live on ${sockets} socket(s)`);
  return message;
}

// Everything addressed to the user that no MSG_ACK has confirmed, oldest first.
export function deliverUnacknowledged(core: ServiceCore, conn: Connection, userId: number): void {
  for (const message of core.store.messages) {
    if (message.toUserId === userId && message.ackedAt === null) {
      core.hub.send(conn, "MSG_RECV", recvData(message));
    }
  }
}

export function acknowledge(core: ServiceCore, conn: Connection, userId: number, msgId: string) {
  const message = core.store.messages.find((m) => m.msgId === msgId && m.toUserId === userId);
  const tsUnix = nowSeconds();
  if (message && message.ackedAt === null) message.ackedAt = tsUnix;
  core.store.acks.push({
    msgId,
    userId,
    socketId: conn.id,
    tsUnix,
    atMs: Date.now(),
    valid: message !== undefined,
  });
}

// Messages the client has acknowledged and not yet read. One still waiting for its MSG_ACK is
// left out: it comes again as MSG_RECV on the next HELLO, and the client counts it then.
export function unreadCounts(core: ServiceCore, userId: number): Record<string, number> {
  const counts: Record<string, number> = {};
  for (const m of core.store.messages) {
    if (m.toUserId === userId && m.readAt === null && m.ackedAt !== null) {
      const key = String(m.fromUserId);
      counts[key] = (counts[key] ?? 0) + 1;
    }
  }
  return counts;
}

export function markRead(core: ServiceCore, userId: number, buddyId: number): number {
  const tsUnix = nowSeconds();
  let marked = 0;
  for (const m of core.store.messages) {
    if (m.toUserId === userId && m.fromUserId === buddyId && m.readAt === null) {
      m.readAt = tsUnix;
      marked++;
    }
  }
  return marked;
}
