// A chat window's request for its conversation's history.
import { emitToAllWindows } from "../../foundation";
import type { HistoryBatch } from "../../history";
import { type BridgeListener, ignoreFailure } from "./listener";
import { readNumber, readUserId } from "./fields";

export const DEFAULT_HISTORY_LIMIT = 250;

// A positive whole number, else 250.
export function historyLimit(value: unknown): number {
  const limit = Math.floor(readNumber(value));
  return limit > 0 ? limit : DEFAULT_HISTORY_LIMIT;
}

// The batch with the buddy's id; fields the batch lacks stay out.
export function historyAnswer(buddyUserId: number, batch: HistoryBatch): Record<string, unknown> {
  const answer: Record<string, unknown> = { buddyUserId };
  for (const field of ["messages", "isFallback", "dayKey", "cutoffTs"] as const) {
    if (batch[field] !== undefined) answer[field] = batch[field];
  }
  return answer;
}

export const historyListeners: BridgeListener[] = [
  [
    "requestChatHistory",
    async (hub, payload) => {
      const buddyUserId = readUserId(payload.buddyUserId);
      if (!buddyUserId) return;
      const limit = historyLimit(payload.limit);
      const batch = await hub.refs.historyRef.current.loadChatHistory(buddyUserId, limit);
      emitToAllWindows("chat:history", historyAnswer(buddyUserId, batch)).catch(ignoreFailure);
    },
  ],
];
