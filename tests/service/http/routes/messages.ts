import type { ServiceCore } from "../../core";
import { markRead, storeAndDeliver, unreadCounts } from "../../delivery";
import { ServiceError } from "../../errors";
import { asObject, readId, readText, toId } from "../../readers";
import type { Attachment, Message } from "../../types";
import { json } from "../reply";
import type { Route } from "../router";

// One-to-one messages: sending, history, unread counts and marking as read.

const BODY_LIMIT = 20_000;
const ATTACHMENTS_MAX = 10;
const HISTORY_DEFAULT = 50;
const HISTORY_MAX = 1000;

// Attachments are named by id; the stored record is what travels on, and only a file the
// sender may read can be passed on.
function resolveAttachments(core: ServiceCore, senderId: number, value: unknown): Attachment[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new ServiceError(400, "attachments must be a list");
  if (value.length > ATTACHMENTS_MAX) throw new ServiceError(400, "too many attachments");
  return value.map((item) => {
    const record = asObject(item);
    const id = record ? readText(record, "id") : undefined;
    const stored = id === undefined ? undefined : core.store.attachments.get(id);
    if (!stored?.readers.has(senderId)) throw new ServiceError(400, "unknown attachment");
    return stored.record;
  });
}

// A bound of the history query: a message id of the conversation (exclusive) or epoch
// seconds ("since" inclusive, "before" exclusive).
type Bound = { seq: number } | { ts: number };

function readBound(value: string | null, conversation: Message[]): Bound | undefined {
  if (value === null || value.trim() === "") return undefined;
  const message = conversation.find((m) => m.msgId === value);
  if (message) return { seq: message.seq };
  const ts = Number(value);
  if (!Number.isFinite(ts)) {
    throw new ServiceError(400, "since and before take a message id or epoch seconds");
  }
  return { ts };
}

function isAfter(m: Message, bound: Bound | undefined): boolean {
  if (!bound) return true;
  return "seq" in bound ? m.seq > bound.seq : m.tsUnix >= bound.ts;
}

function isBefore(m: Message, bound: Bound | undefined): boolean {
  if (!bound) return true;
  return "seq" in bound ? m.seq < bound.seq : m.tsUnix < bound.ts;
}

export const messageRoutes: Route[] = [
  {
    method: "POST",
    path: "/messages",
    async handle({ core, user, readJson }) {
      const body = await readJson();
      const toUserId = readId(body, "toUserId");
      if (toUserId === undefined) throw new ServiceError(400, "toUserId is required");
      if (!core.store.users.has(toUserId)) throw new ServiceError(404, "user not found");
      if (toUserId === user.userId) throw new ServiceError(400, "you cannot message yourself");
      if (!core.store.areBuddies(user.userId, toUserId)) {
        throw new ServiceError(403, "you can only message your buddies");
      }
      const text = readText(body, "body") ?? "";
      if (text.length > BODY_LIMIT) throw new ServiceError(413, "message too long");
      const attachments = resolveAttachments(core, user.userId, body.attachments);
      if (text.trim() === "" && attachments.length === 0) {
        throw new ServiceError(400, "empty message");
      }
      const message = storeAndDeliver(core, user.userId, toUserId, text, attachments);
      return json({ msgId: message.msgId, timestamp: message.tsUnix });
    },
  },
  {
    method: "GET",
    path: "/messages/history",
    handle({ core, user, url }) {
      const query = url.searchParams;
      const buddyId = toId(query.get("buddyId"));
      if (buddyId === undefined) throw new ServiceError(400, "buddyId is required");
      const asked = Number(query.get("limit"));
      const limit =
        Number.isInteger(asked) && asked > 0 ? Math.min(asked, HISTORY_MAX) : HISTORY_DEFAULT;
      const me = user.userId;
      const conversation = core.store.messages.filter(
        (m) =>
          (m.fromUserId === me && m.toUserId === buddyId) ||
          (m.fromUserId === buddyId && m.toUserId === me),
      );
      const since = readBound(query.get("since"), conversation);
      const before = readBound(query.get("before"), conversation);
      const chosen = conversation
        .filter((m) => isAfter(m, since) && isBefore(m, before))
        .slice(-limit);
      return json({
        messages: chosen.map((m) => ({
          id: m.msgId,
          fromUserId: m.fromUserId,
          body: m.body,
          tsUnix: m.tsUnix,
          attachments: m.attachments,
        })),
      });
    },
  },
  {
    method: "GET",
    path: "/messages/unread-counts",
    handle: ({ core, user }) => json({ unreadCounts: unreadCounts(core, user.userId) }),
  },
  {
    method: "POST",
    path: "/messages/mark-read",
    async handle({ core, user, readJson }) {
      const buddyId = readId(await readJson(), "buddyId");
      if (buddyId === undefined) throw new ServiceError(400, "buddyId is required");
      return json({ ok: true, marked: markRead(core, user.userId, buddyId) });
    },
  },
];
