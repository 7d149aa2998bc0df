process.env.TZ = "Europe/Copenhagen";

import { describe, expect, it } from "vitest";

import {
  DAY_FILE_CAP,
  dayCacheKey,
  groupByDay,
  idOf,
  keepLastDayFileEntries,
  mergeById,
} from "./records";
import type { HistoryRecord } from "./types";

const entry = (id: string, ts: number, body = id): HistoryRecord => ({ id, dir: "in", body, ts });

describe("day lists", () => {
  it("caps at 250, keeping the last", () => {
    const list = Array.from({ length: 251 }, (_, i) => i + 1);
    expect(DAY_FILE_CAP).toBe(250);
    expect(keepLastDayFileEntries(list)).toEqual(list.slice(1));
    expect(keepLastDayFileEntries([1, 2])).toEqual([1, 2]);
    expect(dayCacheKey(5, 7, "2024-03-14")).toBe("5:7:2024-03-14");
  });

  it.each([
    [{ id: "a" }, "a"],
    [{ id: 12 }, "12"],
    [{ id: null }, ""],
    [{}, ""],
    [null, ""],
  ])("the id of %j is %j", (value, id) => {
    expect(idOf(value)).toBe(id);
  });

  it("adds what the day does not hold, held records first, sorted by time and stable", () => {
    const held = [entry("b", 20), entry("a", 10, "held")];
    const incoming = [
      entry("a", 10, "copy"),
      entry("c", 10),
      entry("d", 5),
      entry("d", 6, "twin"),
      { ...entry("", 1), id: "" },
      { ...entry("", 1), id: "" },
    ];
    const merged = mergeById(held, incoming);
    expect(merged.map((r) => `${r.id}:${r.body}`)).toEqual([
      ":",
      ":",
      "d:d",
      "d:twin",
      "a:held",
      "c:c",
      "b:b",
    ]);
    // A merge that is run again (a migration tried once more) adds nothing.
    expect(mergeById(merged, incoming)).toEqual(merged);
  });

  it("takes each held record for one incoming record of its id", () => {
    const held = [entry("x", 1, "held")];
    const incoming = [entry("x", 1, "first"), entry("x", 2, "second"), entry("y", 3)];
    expect(mergeById(held, incoming).map((r) => `${r.id}:${r.body}`)).toEqual([
      "x:held",
      "x:second",
      "y:y",
    ]);
  });

  it("groups by local day in ascending order, undated records under now", () => {
    const now = Date.UTC(2024, 2, 14, 12);
    const records = [
      entry("late", Date.UTC(2024, 2, 13, 22, 59, 59)),
      entry("undated", 0),
      entry("early", Date.UTC(2024, 2, 12, 23, 0, 1)),
      entry("next", Date.UTC(2024, 2, 13, 23, 0, 0)),
    ];
    expect(groupByDay(records, now).map(([day, list]) => [day, list.map((r) => r.id)])).toEqual([
      ["2024-03-13", ["late", "early"]],
      ["2024-03-14", ["undated", "next"]],
    ]);
  });
});
