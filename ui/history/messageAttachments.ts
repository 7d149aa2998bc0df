// The attachments set on a stored message, in their stored form (with the cached files' paths),
// once the message's own append is in. Never fails; a message not stored is left alone.
import { dayKeyOf, timeOf } from "./days";
import { isUserId } from "./ids";
import { idOf } from "./records";
import type { StoreContext } from "./storeContext";
import type { CachedAttachment, SetMessageAttachments } from "./types";

export interface MessageAttachmentsDeps extends StoreContext {
  // Settles once the append of the record with this id, if one is running, has settled.
  whenAppended(me: number, buddy: number, id: string): Promise<void>;
}

// Without a time, looks in the day latest.json names (or owes); changes the first record of the
// id only.
export function createSetMessageAttachments(deps: MessageAttachmentsDeps): SetMessageAttachments {
  const { days, legacy, now, currentUserId, track } = deps;

  async function replaceAttachments(
    me: number,
    buddy: number,
    msgId: string,
    attachments: readonly CachedAttachment[],
    ts: number | undefined,
  ): Promise<void> {
    try {
      // The record may still be on its way in.
      await deps.whenAppended(me, buddy, msgId);
      const day = Number(ts) ? dayKeyOf(timeOf(ts, now())) : await legacy.latestDay(me, buddy);
      if (day === undefined) return;
      await days.ensureDay(me, buddy, day);
      const list = days.list(me, buddy, day) ?? [];
      const index = list.findIndex((held) => idOf(held) === msgId);
      const found = list[index];
      if (!found) return;
      const next = [...list];
      next[index] = { ...found, attachments: attachments.map((attachment) => ({ ...attachment })) };
      days.setList(me, buddy, day, next);
      void days.scheduleDayFlush(me, buddy, day);
    } catch {
      // Never fails.
    }
  }

  return (buddyUserId, msgId, attachments, ts) => {
    const me = currentUserId();
    const id = idOf({ id: msgId });
    if (!me || !isUserId(buddyUserId) || id === "" || !Array.isArray(attachments)) {
      return Promise.resolve();
    }
    return track(replaceAttachments(me, buddyUserId, id, attachments, ts));
  };
}
