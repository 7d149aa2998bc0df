// The two notes of a conversation's day files, which only move forward: "latest.json", and the
// day it owes while the conversation's older file cannot be migrated (its writing would end the
// migrations). The writes of one note run one after the other; a read waits for them.
import { fileExists, readFileText, writeFileText } from "../foundation";
import { isDayKey } from "./days";
import { createPathCache } from "./pathCache";
import { latestDayFile, owedLatestDayFile } from "./paths";
import { isRecordObject } from "./records";

// "latest": latest.json; "owed": the day latest.json owes.
export type DayNote = "latest" | "owed";

export interface DayNotes {
  readLatestDay(me: number, buddy: number, note?: DayNote): Promise<string | undefined>;
  // Writes only when `day` is later than the day the note names; a failure goes to the caller.
  writeLatestDay(me: number, buddy: number, day: string, note?: DayNote): Promise<void>;
  // The last write of each note.
  writes(): Promise<unknown>[];
}

function parseLatestDay(text: string): string | undefined {
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isRecordObject(parsed) || parsed.day === undefined || parsed.day === null)
      return undefined;
    const day = String(parsed.day).trim();
    return isDayKey(day) ? day : undefined;
  } catch {
    return undefined;
  }
}

const noteKey = (me: number, buddy: number, note: DayNote) => `${me}:${buddy}:${note}`;

export function createDayNotes(): DayNotes {
  // Per conversation and note: the day it names, as last read or written here.
  const latestDays = new Map<string, string>();
  const latestChains = new Map<string, Promise<unknown>>();
  const paths = createPathCache();

  const notePathOf = (me: number, buddy: number, note: DayNote) =>
    paths.pathOf(noteKey(me, buddy, note), () =>
      note === "latest" ? latestDayFile(me, buddy) : owedLatestDayFile(me, buddy),
    );

  async function readNoteFile(me: number, buddy: number, note: DayNote) {
    const path = await notePathOf(me, buddy, note);
    if (!(await fileExists(path).catch(() => false))) return undefined;
    try {
      return parseLatestDay(await readFileText(path));
    } catch {
      return undefined;
    }
  }

  async function readLatestDay(
    me: number,
    buddy: number,
    note: DayNote = "latest",
  ): Promise<string | undefined> {
    const key = noteKey(me, buddy, note);
    await latestChains.get(key);
    try {
      return latestDays.get(key) ?? (await readNoteFile(me, buddy, note));
    } catch {
      return undefined;
    }
  }

  function writeLatestDay(
    me: number,
    buddy: number,
    day: string,
    note: DayNote = "latest",
  ): Promise<void> {
    const key = noteKey(me, buddy, note);
    const write = (latestChains.get(key) ?? Promise.resolve()).then(async () => {
      const named = latestDays.get(key) ?? (await readNoteFile(me, buddy, note));
      if (named !== undefined) {
        latestDays.set(key, named);
        if (day <= named) return;
      }
      try {
        await writeFileText(await notePathOf(me, buddy, note), JSON.stringify({ day }, null, 2));
      } catch (error) {
        paths.forget(key);
        throw error;
      }
      latestDays.set(key, day);
    });
    latestChains.set(
      key,
      write.catch(() => undefined),
    );
    return write;
  }

  return { readLatestDay, writeLatestDay, writes: () => [...latestChains.values()] };
}
