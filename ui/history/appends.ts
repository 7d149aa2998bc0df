// Records appended to the day lists, those of one conversation in the order called. An append
// never fails: what is in memory stays, and its day file is written later.
import { isUserId } from "./ids";
import { groupByDay, idOf, isRecordObject, keepLastDayFileEntries } from "./records";
import type { StoreContext } from "./storeContext";
import type { HistoryRecord } from "./types";

export interface AppendsDeps extends StoreContext {
  // Tries a kept "chatHistory" section once more for a new own id.
  retryPendingChatHistory: (me: number) => Promise<void>;
}

export interface Appends {
  // Records without an id are all added; one whose id the day holds is not added again.
  appendRecords(buddyUserId: number, records: readonly HistoryRecord[]): Promise<void>;
  // Settles once the append of the record with this id, if one is running, has settled.
  whenAppended(me: number, buddy: number, id: string): Promise<void>;
}

// The day's list with the records added, in their order, and capped; the list itself when none
// is added, so that it still counts as what the file holds.
function addToDay(
  list: readonly HistoryRecord[],
  records: readonly HistoryRecord[],
): readonly HistoryRecord[] {
  let next = list;
  for (const record of records) {
    const id = idOf(record);
    if (id === "" || !next.some((held) => idOf(held) === id)) {
      next = keepLastDayFileEntries([...next, { ...record }]);
    }
  }
  return next;
}

export function createAppends(deps: AppendsDeps): Appends {
  const { days, legacy, now, currentUserId, track } = deps;
  // Appends still running, by own id, buddy and record id.
  const pendingAppends = new Map<string, Promise<void>>();
  // Per conversation, the last append: each one waits for the one before, so that records keep
  // the order of the calls even when one append has more to wait for (a migration it retries).
  const appendChains = new Map<string, Promise<void>>();

  const appendKey = (me: number, buddy: number, id: string) => `${me}:${buddy}:${id}`;

  // Records in their order, each into its day's list; each day's records are one step.
  async function addRecords(
    me: number,
    buddy: number,
    records: readonly HistoryRecord[],
  ): Promise<void> {
    try {
      await deps.retryPendingChatHistory(me);
      // Without the older file migrated, latest.json would stop every later try to migrate it.
      const migrated = await legacy.migrate(me, buddy);
      for (const [day, dayRecords] of groupByDay(records, now())) {
        await days.ensureDay(me, buddy, day);
        // Read and replace in one step: other appends of the day resume in between awaits.
        days.setList(me, buddy, day, addToDay(days.list(me, buddy, day) ?? [], dayRecords));
        // The day file waits neither for latest.json nor for its success.
        void days.scheduleDayFlush(me, buddy, day);
        if (migrated) await days.writeLatestDay(me, buddy, day).catch(() => undefined);
        else await legacy.oweLatestDay(me, buddy, day);
      }
    } catch {
      // Never fails; what is in memory stays.
    }
  }

  // Keeps the append as the one a later change of each of its records waits for.
  function notePendingRecords(
    me: number,
    buddy: number,
    records: readonly HistoryRecord[],
    work: Promise<void>,
  ): void {
    for (const record of records) {
      const id = idOf(record);
      if (id === "") continue;
      const key = appendKey(me, buddy, id);
      pendingAppends.set(key, work);
      void work.finally(() => {
        if (pendingAppends.get(key) === work) pendingAppends.delete(key);
      });
    }
  }

  function appendRecords(buddyUserId: number, records: readonly HistoryRecord[]): Promise<void> {
    const me = currentUserId();
    const valid = records.filter(isRecordObject);
    if (!me || !isUserId(buddyUserId) || valid.length === 0) return Promise.resolve();
    const conversation = `${me}:${buddyUserId}`;
    const before = appendChains.get(conversation) ?? Promise.resolve();
    const work = track(before.then(() => addRecords(me, buddyUserId, valid)));
    appendChains.set(conversation, work);
    void work.finally(() => {
      if (appendChains.get(conversation) === work) appendChains.delete(conversation);
    });
    notePendingRecords(me, buddyUserId, valid, work);
    return work;
  }

  const whenAppended = (me: number, buddy: number, id: string) =>
    pendingAppends.get(appendKey(me, buddy, id)) ?? Promise.resolve();

  return { appendRecords, whenAppended };
}
