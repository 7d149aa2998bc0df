// The shapes of the local history.
import type { CachedAttachment, HistoryLinePayload } from "../contract";

export type { Attachment, ServerHistoryMessage } from "../service";

// The stored form of the service's attachment record (all its fields, plus the cached file's full
// path when there is one), as the chat windows are sent it.
export type { CachedAttachment };

// One message of the local history, as the chat windows are sent it. Records taken over from
// older layouts keep every field they had.
export interface HistoryRecord extends HistoryLinePayload {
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
