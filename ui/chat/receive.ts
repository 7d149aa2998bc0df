// A message from the buddy, forwarded by the main window.
import {
  type ChatMessage,
  hasContent,
  incomingLine,
  insertChatLine,
  readIncomingMessage,
} from "./messages";
import type { ChatRecvPayload, HeardPayload } from "../contract";

export type Reception =
  | { kind: "ignored" }
  | { kind: "duplicate"; message: ChatRecvPayload }
  | { kind: "added"; message: ChatRecvPayload; lines: ChatMessage[] };

export function receiveMessage(
  lines: readonly ChatMessage[],
  payload: HeardPayload<"chat:recv">,
  buddyUserId: number,
  now: number,
  log: (line: string) => void = console.log,
): Reception {
  const message = readIncomingMessage(payload, now);
  log(
    `[ChatWindow] Received chat:recv event - from:${message.fromUserId}, buddyUserId:${buddyUserId}, msgId:${message.msgId}, body:${message.body.slice(0, 50)}`,
  );
  if (message.fromUserId !== buddyUserId || !hasContent(message)) return { kind: "ignored" };
  log("[ChatWindow] Message matches buddyUserId, adding to messages");
  const line = incomingLine(lines, message);
  if (!line) {
    log(`[ChatWindow] Duplicate message ${message.msgId}, skipping`);
    return { kind: "duplicate", message };
  }
  const next = insertChatLine(lines, line);
  log(`[ChatWindow] Added message ${message.msgId}, total messages: ${next.length}`);
  return { kind: "added", message, lines: next };
}
