// The shapes of the local history.
import type { Attachment } from "../service";

export type { Attachment, ServerHistoryMessage } from "../service";

// The stored form of the service's attachment record: all its fields, plus the cached file's full
// path when there is one.
export type CachedAttachment = Attachment & { localPath?: string };

// One message of the local history. Records taken over from older layouts keep every field they
// had; `messageType` "nudge" marks a nudge line.
export interface HistoryRecord {
  id: string;
  dir: "in" | "out";
  body: string;
  ts: number;
  attachments?: CachedAttachment[];
  messageType?: string;
  [key: string]: unknown;
}

// The answer to a chat window's history request (the event adds the buddy's id).
export interface HistoryBatch {
  messages: HistoryRecord[];
  isFallback: boolean;
  dayKey?: string;
  cutoffTs?: number;
}

// Sets a stored message's attachments, in their stored form; `ts` finds the message's day.
export type SetMessageAttachments = (
  buddyUserId: number,
  msgId: string,
  attachments: readonly CachedAttachment[],
  ts?: number,
) => Promise<void>;
