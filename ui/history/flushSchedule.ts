// When the day files are written. A day's first change arms its write and later changes wait for
// it, so a steady stream of receipts is written every FLUSH_DELAY_MS, not only once it stops. The
// writes of one day run one after the other, each taking the list as it stands when it starts.
import { dayCacheKey } from "./records";

export const FLUSH_DELAY_MS = 250;

// Writes the day's list as it stands; true when written.
export type WriteDay = (me: number, buddy: number, day: string) => Promise<boolean>;

export interface FlushSchedule {
  // Writes the day after the writes already running for it.
  flushDay(me: number, buddy: number, day: string): Promise<boolean>;
  // Arms the day's write unless one is armed; settles, true when written, once that write ends.
  scheduleDayFlush(me: number, buddy: number, day: string): Promise<boolean>;
  // Settles once what the day holds now has been written, or its write has failed.
  whenWritten(me: number, buddy: number, day: string): Promise<boolean>;
  // Writes every armed day now and waits for every write, also those already running, for
  // `pendingWork` and for `otherWrites`, until none of them adds more.
  flushAll(
    pendingWork: () => readonly Promise<unknown>[],
    otherWrites: () => readonly Promise<unknown>[],
  ): Promise<void>;
}

interface ArmedFlush {
  me: number;
  buddy: number;
  day: string;
  timer: ReturnType<typeof setTimeout>;
  done: Promise<boolean>;
  start: (written: Promise<boolean>) => void;
}

// Rounds of flushAll before it gives up on work that keeps adding writes.
const MAX_FLUSH_ROUNDS = 100;

export function createFlushSchedule(writeDay: WriteDay): FlushSchedule {
  // The armed writes, by day key, until each has started.
  const armedFlushes = new Map<string, ArmedFlush>();
  // The last write of each day.
  const writeChains = new Map<string, Promise<boolean>>();

  function flushDay(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    const previous = writeChains.get(key) ?? Promise.resolve(true);
    const write = previous.then(() => writeDay(me, buddy, day));
    writeChains.set(key, write);
    return write;
  }

  function startArmedFlush(key: string, armed: ArmedFlush): void {
    clearTimeout(armed.timer);
    armedFlushes.delete(key);
    armed.start(flushDay(armed.me, armed.buddy, armed.day));
  }

  function scheduleDayFlush(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    const armed = armedFlushes.get(key);
    if (armed) return armed.done;
    let start: (written: Promise<boolean>) => void = () => undefined;
    const done = new Promise<boolean>((resolve) => {
      start = (written) => resolve(written);
    });
    const timer = setTimeout(() => {
      const entry = armedFlushes.get(key);
      if (entry) startArmedFlush(key, entry);
    }, FLUSH_DELAY_MS);
    armedFlushes.set(key, { me, buddy, day, timer, done, start });
    return done;
  }

  function whenWritten(me: number, buddy: number, day: string): Promise<boolean> {
    const key = dayCacheKey(me, buddy, day);
    return armedFlushes.get(key)?.done ?? writeChains.get(key) ?? Promise.resolve(true);
  }

  async function flushAll(
    pendingWork: () => readonly Promise<unknown>[],
    otherWrites: () => readonly Promise<unknown>[],
  ): Promise<void> {
    const allWrites = () => [...writeChains.values(), ...otherWrites()];
    for (let round = 0; round < MAX_FLUSH_ROUNDS; round += 1) {
      await Promise.allSettled(pendingWork());
      for (const [key, armed] of [...armedFlushes]) startArmedFlush(key, armed);
      const writes = allWrites();
      await Promise.allSettled(writes);
      const after = allWrites();
      const settled =
        armedFlushes.size === 0 &&
        pendingWork().length === 0 &&
        after.length === writes.length &&
        after.every((write, i) => write === writes[i]);
      if (settled) return;
    }
  }

  return { flushDay, scheduleDayFlush, whenWritten, flushAll };
}
