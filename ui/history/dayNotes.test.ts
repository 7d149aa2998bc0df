import { afterEach, describe, expect, it } from "vitest";

import { createDayNotes } from "./dayNotes";
import { BUDDY, conversationDir, latestPath, ME, setUpHost, tearDown } from "./testSupport";

const owedPath = () => `${conversationDir()}/latest-owed.json`;
const noteOf = (day: string) => JSON.stringify({ day }, null, 2);

afterEach(tearDown);

describe("writeLatestDay", () => {
  it("moves only forward", async () => {
    const host = setUpHost();
    const notes = createDayNotes();
    await notes.writeLatestDay(ME, BUDDY, "2024-03-11");
    await notes.writeLatestDay(ME, BUDDY, "2024-03-10");
    await notes.writeLatestDay(ME, BUDDY, "2024-03-11");
    expect(host.fs.read(latestPath())).toBe(noteOf("2024-03-11"));
    await notes.writeLatestDay(ME, BUDDY, "2024-03-12");
    expect(host.fs.read(latestPath())).toBe(noteOf("2024-03-12"));
    const writes = host.fs.history.filter((call) => call.op === "writeFileText");
    expect(writes).toHaveLength(2);
  });

  it("keeps the owed day in a file of its own", async () => {
    const host = setUpHost();
    const notes = createDayNotes();
    await notes.writeLatestDay(ME, BUDDY, "2024-03-12", "owed");
    expect(host.fs.read(owedPath())).toBe(noteOf("2024-03-12"));
    expect(host.fs.exists(latestPath())).toBe(false);
    expect(await notes.readLatestDay(ME, BUDDY)).toBeUndefined();
    expect(await notes.readLatestDay(ME, BUDDY, "owed")).toBe("2024-03-12");
  });

  it("gives a failed write to its caller, and the next write makes the folders again", async () => {
    const host = setUpHost();
    const notes = createDayNotes();
    const folders = () => host.fs.history.filter((call) => call.op === "createDirectory").length;
    host.fs.failNext("writeFileText");
    await expect(notes.writeLatestDay(ME, BUDDY, "2024-03-12")).rejects.toThrow();
    await Promise.all(notes.writes());
    const before = folders();
    await notes.writeLatestDay(ME, BUDDY, "2024-03-12");
    expect(folders()).toBeGreaterThan(before);
    expect(host.fs.read(latestPath())).toBe(noteOf("2024-03-12"));
    expect(await notes.readLatestDay(ME, BUDDY)).toBe("2024-03-12");
  });
});

describe("readLatestDay", () => {
  it("waits for the note's writes before it", async () => {
    const host = setUpHost();
    const notes = createDayNotes();
    const held = host.fs.holdNext("writeFileText");
    void notes.writeLatestDay(ME, BUDDY, "2024-03-12");
    await held.reached;
    let day: string | undefined;
    const read = notes.readLatestDay(ME, BUDDY).then((named) => (day = named));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(day).toBeUndefined();
    held.release();
    await read;
    expect(day).toBe("2024-03-12");
  });

  it("reads the file once it has named a day", async () => {
    const host = setUpHost();
    host.fs.write(latestPath(), '{"day":"2024-03-20"}');
    const notes = createDayNotes();
    expect(await notes.readLatestDay(ME, BUDDY)).toBe("2024-03-20");
    await notes.writeLatestDay(ME, BUDDY, "2024-03-14");
    host.fs.write(latestPath(), '{"day":"2024-03-01"}');
    expect(await notes.readLatestDay(ME, BUDDY)).toBe("2024-03-20");
  });
});
