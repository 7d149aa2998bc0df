// "MSG_RECV": a one-to-one message. Forwarded to the chat window, kept in the history with its
// attachments cached, counted as unread, cached for the chat window, acknowledged and announced;
// a message the client holds already is only acknowledged again.
import {
  type CachedMessage,
  hostHasEnded,
  isolate,
  playSoundEffect,
  type Settings,
} from "../../foundation";
import type { Attachment } from "../../service";
import { type MainWindowHub, type UnreadCounts } from "../../hubCore";
import { dropPrefetchedHistory } from "../historyPrefetch";
import { requestAttention } from "../windowOpeners";
import { forward } from "./emit";
import { type Arrival, onArrival } from "./heldMessages";
import { readAttachments, readText, readTime, readUserId } from "./read";
import type { FrameHandler } from "./types";
import {
  asObject,
  asText,
  ATTACHMENT_CACHED_EVENT,
  CHAT_RECV_EVENT,
  chatLabel,
} from "../../contract";

const countOf = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : 0;
};

export function withOneMoreUnread(counts: UnreadCounts, userId: number): UnreadCounts {
  const map = asObject(counts) as UnreadCounts;
  return { ...map, [userId]: countOf(map[userId]) + 1 };
}

// A new settings object: one more unread and one more cached message for the sender.
export function withReceivedMessage(
  settings: Settings,
  userId: number,
  message: CachedMessage,
): Settings {
  const profile = settings.profile;
  const cached = asObject(profile.cachedMessages) as Settings["profile"]["cachedMessages"];
  const list: unknown = cached[userId];
  return {
    ...settings,
    profile: {
      ...profile,
      unreadCounts: withOneMoreUnread(profile.unreadCounts, userId),
      cachedMessages: { ...cached, [userId]: [...(Array.isArray(list) ? list : []), message] },
    },
  };
}

function cacheInBackground(
  hub: MainWindowHub,
  from: number,
  id: string,
  ts: number,
  attachments: Attachment[],
) {
  const { history } = hub;
  void (async () => {
    const cached = await history.cacheAttachments(attachments);
    history.setMessageAttachments(from, id, cached, ts).catch(() => undefined);
    forward(chatLabel(from), ATTACHMENT_CACHED_EVENT, {
      buddyUserId: from,
      msgId: id,
      attachments: cached,
    });
  })().catch(() => undefined);
}

function acknowledge(hub: MainWindowHub, msgId: string): void {
  // A host that ended took the day file's write with it: the message stays unacknowledged, so
  // that the service sends it again at the next start.
  if (hostHasEnded()) return;
  if (!hub.connection.isOpen()) return;
  const failed = (err: unknown) => console.error("[Desktop] Failed to send ACK:", err);
  if (hub.connection.send("MSG_ACK", { msgId }, failed)) {
    console.log(`[Desktop] Sent ACK for message ${msgId}`);
  }
}

export const msgRecv: FrameHandler = (hub, data) => {
  const now = Date.now();
  const fromUserId = readUserId(data, "fromUserId");
  const body = readText(data, "body");
  const msgId = readText(data, "msgId");
  const ts = readTime(data, "tsUnix", now);
  const attachments = readAttachments(data, "attachments");
  if (fromUserId === 0) return "no fromUserId";
  if (body === "" && attachments.length === 0) return "no body and no attachments";
  // A history loaded before may lack it, held or not.
  dropPrefetchedHistory(hub.history, fromUserId);
  const message: ReceivedMessage = { fromUserId, body, msgId, ts, attachments };
  onArrival(
    hub,
    message,
    () => receive(hub, message),
    () => acknowledgeAgain(hub, message),
  );
  return undefined;
};

interface ReceivedMessage extends Arrival {
  body: string;
  attachments: Attachment[];
}

// A message sent again: only into the history (where its id keeps it once, and where it is
// missing when the client ended before the day file was written) and acknowledged.
function acknowledgeAgain(hub: MainWindowHub, message: ReceivedMessage): void {
  const { fromUserId, body, msgId, ts, attachments } = message;
  console.log(`[MainWindow] MSG_RECV ${msgId} from ${fromUserId} is held already`);
  const { history } = hub;
  void history
    .appendHistory(fromUserId, { id: msgId, dir: "in", body, ts, attachments })
    .then(() => history.whenWritten(fromUserId, ts))
    .catch(() => undefined)
    .then(() => acknowledge(hub, msgId));
}

function receive(hub: MainWindowHub, message: ReceivedMessage): void {
  const { fromUserId, body, msgId, ts, attachments } = message;
  const { set } = hub;
  const label = chatLabel(fromUserId);
  console.log(`[MainWindow] MSG_RECV from ${fromUserId}, msgId: ${msgId}, forwarding to ${label}`);
  const failed = (err: unknown) => console.error(`[MainWindow] Failed to emit to ${label}:`, err);
  if (forward(label, CHAT_RECV_EVENT, { fromUserId, body, ts, msgId, attachments }, failed)) {
    console.log(`[MainWindow] Emitted chat:recv to ${label}`);
  }

  const id = msgId !== "" ? msgId : `in:${fromUserId}:${ts}`;
  const { history } = hub;
  const appended = history
    .appendHistory(fromUserId, { id, dir: "in", body, ts, attachments })
    .catch(() => undefined);
  if (attachments.length > 0) cacheInBackground(hub, fromUserId, id, ts, attachments);

  set.setUnreadCounts((latest) => withOneMoreUnread(latest, fromUserId));
  const cached = {
    body: body !== "" ? body : "[attachment]",
    ts,
    // Kept so that a copy sent again after a restart is known.
    ...(msgId !== "" ? { msgId } : {}),
  };
  hub.settings.update((settings) => withReceivedMessage(settings, fromUserId, cached));
  hub.settings.saveNow().catch(() => undefined);

  // Acknowledged once the message is on disk (or its write has failed): a client that ends
  // before that is sent the message again at its next HELLO instead of losing it.
  if (msgId !== "") {
    void appended
      .then(() => history.whenWritten(fromUserId, ts))
      .catch(() => undefined)
      .then(() => acknowledge(hub, msgId));
  }

  const name = asText(hub.roster.buddyById(fromUserId)?.displayName).trim();
  hub.notices.showToast(`New message from ${isolate(name || "Buddy")}`);
  playSoundEffect("new_message").catch(() => undefined);
  requestAttention(hub);
}
