// A chat window's messages, typing notices, nudges and read marks.
import type { CachedAttachment } from "../../history";
import { type Attachment, sendMessage } from "../../service";
import type { MainWindowHub } from "../../hubCore";
import { clearUnreadCount } from "../readMarks";
import { type BridgeListener, bridgeListeners, ignoreFailure } from "./listener";
import { type Sender, speaksForBuddy } from "./scope";
import {
  type AnyObject,
  asNumber,
  asObject,
  asText,
  asUserId,
  ATTACHMENT_CACHED_EVENT,
  CHAT_ERROR_EVENT,
  CHAT_NUDGE_EVENT,
  CHAT_READ_EVENT,
  CHAT_SEND_EVENT,
  CHAT_TYPING_EVENT,
  chatLabel,
  emitToWindow,
  type HeardPayload,
  readAttachments,
} from "../../contract";

type ChatHub = Pick<MainWindowHub, "history">;

let localIds = 0;

// For a reply that names no message id: unique within this page, and never empty.
export function localMessageId(toUserId: number, ts: number): string {
  localIds += 1;
  return `out:${toUserId}:${ts}:${localIds}`;
}

// The reply's time is in seconds; a reply without one gets the time of receipt.
export function sentAtMs(timestamp: unknown, receivedAt: number): number {
  const seconds = asNumber(timestamp);
  return seconds > 0 ? seconds * 1000 : receivedAt;
}

// The attachments of a sent message go into the cache in the background; the history record
// and the chat window learn the local paths. Any failure ends it silently.
async function cacheSentAttachments(
  hub: ChatHub,
  toUserId: number,
  msgId: string,
  ts: number,
  attachments: Attachment[],
): Promise<void> {
  const { history } = hub;
  const cached: CachedAttachment[] = await history.cacheAttachments(attachments);
  await history.setMessageAttachments(toUserId, msgId, cached, ts);
  await emitToWindow(chatLabel(toUserId), ATTACHMENT_CACHED_EVENT, {
    buddyUserId: toUserId,
    msgId,
    attachments: cached,
  });
}

export async function sendChatMessage(
  hub: ChatHub,
  payload: HeardPayload<"chat:send">,
  sender: Sender,
): Promise<void> {
  const toUserId = asUserId(payload.toUserId);
  if (!speaksForBuddy(sender, toUserId)) return;
  const body = asText(payload.body);
  // The service checks each record; only objects are passed on, as they came.
  const attachments = readAttachments(payload.attachments, { asReceived: true });
  if (!toUserId || (body.trim() === "" && attachments.length === 0)) return;

  let reply: AnyObject;
  try {
    reply = asObject(await sendMessage(toUserId, body, attachments));
  } catch (error) {
    console.error("[MainWindow] Failed to send message:", error);
    const message = error instanceof Error ? error.message : "Failed to send message";
    emitToWindow(chatLabel(toUserId), CHAT_ERROR_EVENT, { message }).catch(ignoreFailure);
    return;
  }
  const ts = sentAtMs(reply.timestamp, Date.now());
  const msgId = asText(reply.msgId) || localMessageId(toUserId, ts);
  console.log(`[MainWindow] Message sent via HTTP, msgId: ${msgId}`);

  await hub.history.appendHistory(toUserId, {
    id: msgId,
    dir: "out",
    body,
    ts,
    attachments,
  });
  if (attachments.length > 0) {
    cacheSentAttachments(hub, toUserId, msgId, ts, attachments).catch(ignoreFailure);
  }
}

export const chatListeners: BridgeListener[] = bridgeListeners([
  [CHAT_SEND_EVENT, sendChatMessage],
  [
    CHAT_TYPING_EVENT,
    (hub, payload, sender) => {
      const toUserId = asUserId(payload.toUserId);
      if (!speaksForBuddy(sender, toUserId)) return;
      hub.connection.send("TYPING", { toUserId, isTyping: payload.isTyping === true });
    },
  ],
  [
    CHAT_NUDGE_EVENT,
    (hub, payload, sender) => {
      const toUserId = asUserId(payload.toUserId);
      if (speaksForBuddy(sender, toUserId)) hub.connection.send("NUDGE", { toUserId });
    },
  ],
]);

export const readListeners: BridgeListener[] = bridgeListeners([
  [
    CHAT_READ_EVENT,
    (hub, payload, sender) => {
      const buddyUserId = asUserId(payload.buddyUserId);
      if (speaksForBuddy(sender, buddyUserId)) clearUnreadCount(hub, buddyUserId);
    },
  ],
]);
