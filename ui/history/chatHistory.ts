// The answer to a chat window's history request: the service first, else the local day files.
import { dayKeyOf, startOfTodayMs } from "./days";
import { isUserId } from "./ids";
import { isRecordObject } from "./records";
import type { CachedAttachment, HistoryBatch, HistoryRecord } from "./types";

export type GetMessageHistory = (
  buddyId: number,
  since?: string,
  limit?: number,
  before?: string,
) => Promise<unknown>;

export interface ChatHistorySources {
  currentUserId(): number;
  now(): number;
  getMessageHistory: GetMessageHistory;
  appendRecords(buddyUserId: number, records: readonly HistoryRecord[]): Promise<void>;
  migrateLegacyHistoryFile(me: number, buddy: number): Promise<void>;
  loadDay(me: number, buddy: number, day: string): Promise<readonly HistoryRecord[]>;
  readLatestDay(me: number, buddy: number): Promise<string | undefined>;
}

const DEFAULT_LIMIT = 250;
const MAX_ANSWERED = 500;
const MAX_REQUESTED = 1000;
const EARLIER_DAY_COUNT = 10;

const text = (value: unknown): string =>
  value === undefined || value === null ? "" : String(value);

function recordFromService(entry: unknown, buddy: number): HistoryRecord | undefined {
  if (!isRecordObject(entry)) return undefined;
  const record: HistoryRecord = {
    id: text(entry.id),
    dir: Number(entry.fromUserId) === buddy ? "in" : "out",
    body: text(entry.body),
    ts: Number(entry.tsUnix) * 1000 || 0,
  };
  if (Array.isArray(entry.attachments))
    record.attachments = entry.attachments as CachedAttachment[];
  return record;
}

const lastOf = <T>(list: readonly T[], count: number): T[] => list.slice(-count);

export async function loadChatHistory(
  buddyUserId: number,
  limit: number | undefined,
  sources: ChatHistorySources,
): Promise<HistoryBatch> {
  const me = sources.currentUserId();
  if (!me || !isUserId(buddyUserId)) return { messages: [], isFallback: false };
  const asked = Math.trunc(Number(limit)) || DEFAULT_LIMIT;
  const count = Math.max(1, Math.min(MAX_ANSWERED, asked));

  try {
    const reply = await sources.getMessageHistory(
      buddyUserId,
      undefined,
      Math.max(1, Math.min(asked, MAX_REQUESTED)),
    );
    const entries: unknown = isRecordObject(reply) ? reply.messages : undefined;
    if (!Array.isArray(entries)) throw new Error("the reply holds no messages");
    if (entries.length > 0) {
      const records = entries.flatMap((entry) => recordFromService(entry, buddyUserId) ?? []);
      console.log(
        `[MainWindow] Loaded ${records.length} messages from server for buddy ${buddyUserId}`,
      );
      await sources.appendRecords(buddyUserId, records);
      return {
        messages: lastOf(records, count),
        isFallback: false,
        dayKey: dayKeyOf(sources.now()),
      };
    }
  } catch (error) {
    console.warn(
      "[MainWindow] Failed to load history from server, falling back to local files:",
      error,
    );
  }

  try {
    await sources.migrateLegacyHistoryFile(me, buddyUserId);
    const today = dayKeyOf(sources.now());
    const todays = await sources.loadDay(me, buddyUserId, today);
    if (todays.length > 0) {
      return { messages: lastOf(todays, count), isFallback: true, dayKey: today };
    }
    const day = await sources.readLatestDay(me, buddyUserId);
    if (day === undefined) return { messages: [], isFallback: true };
    const earlier = await sources.loadDay(me, buddyUserId, day);
    if (earlier.length === 0) return { messages: [], isFallback: true };
    return {
      messages: lastOf(earlier, EARLIER_DAY_COUNT),
      isFallback: true,
      dayKey: day,
      cutoffTs: startOfTodayMs(sources.now()),
    };
  } catch {
    return { messages: [], isFallback: true };
  }
}
