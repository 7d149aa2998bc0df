// A chat window's request for its conversation's history.
import type { HistoryBatch } from "../../history";
import { takePrefetchedHistory } from "../historyPrefetch";
import type { MainWindowHub } from "../../hubCore";
import { type BridgeListener, bridgeListeners, ignoreFailure } from "./listener";
import { speaksForBuddy } from "./scope";
import {
  asNumber,
  asUserId,
  CHAT_HISTORY_EVENT,
  type ChatHistoryPayload,
  chatLabel,
  emitToWindow,
  REQUEST_CHAT_HISTORY_EVENT,
} from "../../contract";

export const DEFAULT_HISTORY_LIMIT = 250;

// A positive whole number, else 250.
export function historyLimit(value: unknown): number {
  const limit = Math.floor(asNumber(value));
  return limit > 0 ? limit : DEFAULT_HISTORY_LIMIT;
}

// The batch with the buddy's id; fields the batch lacks stay out.
export function historyAnswer(buddyUserId: number, batch: HistoryBatch): ChatHistoryPayload {
  const { messages, isFallback, dayKey, cutoffTs } = batch;
  return {
    buddyUserId,
    ...(messages !== undefined && { messages }),
    ...(isFallback !== undefined && { isFallback }),
    ...(dayKey !== undefined && { dayKey }),
    ...(cutoffTs !== undefined && { cutoffTs }),
  };
}

// The load started when the window was opened, else (or when that one failed) a new one.
async function historyFor(
  hub: MainWindowHub,
  buddyUserId: number,
  limit: number,
): Promise<HistoryBatch> {
  const load = () => hub.history.loadChatHistory(buddyUserId, limit);
  const prefetched = takePrefetchedHistory(hub.history, buddyUserId, limit);
  return prefetched ? prefetched.catch(load) : load();
}

export const historyListeners: BridgeListener[] = bridgeListeners([
  [
    REQUEST_CHAT_HISTORY_EVENT,
    async (hub, payload, sender) => {
      const buddyUserId = asUserId(payload.buddyUserId);
      if (!speaksForBuddy(sender, buddyUserId)) return;
      const limit = historyLimit(payload.limit);
      const batch = await historyFor(hub, buddyUserId, limit);
      const answer = historyAnswer(buddyUserId, batch);
      emitToWindow(chatLabel(buddyUserId), CHAT_HISTORY_EVENT, answer).catch(ignoreFailure);
    },
  ],
]);
