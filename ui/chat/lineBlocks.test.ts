import { describe, expect, it } from "vitest";

import { BLOCK_TEXT_LENGTH, estimatedBlockHeight, lineBlocks } from "./lineBlocks";
import type { ChatMessage } from "./messages";

const lines = (...lengths: number[]): ChatMessage[] =>
  lengths.map((length, n) => ({ id: `${n}`, from: "buddy", body: "x".repeat(length), ts: n }));
const ranges = (list: ChatMessage[]) => lineBlocks(list).map(({ start, end }) => [start, end]);

describe("blocks of the conversation", () => {
  it.each<[string, ChatMessage[], number[][]]>([
    ["no lines", [], []],
    [
      "short lines, 25 a block",
      lines(...Array<number>(55).fill(40)),
      [
        [0, 25],
        [25, 50],
        [50, 55],
      ],
    ],
    [
      "lines of the service's longest messages, one a block",
      lines(BLOCK_TEXT_LENGTH, BLOCK_TEXT_LENGTH, 10),
      [
        [0, 1],
        [1, 2],
        [2, 3],
      ],
    ],
    [
      "long lines, as many as their text allows",
      lines(8_000, 8_000, 8_000, 3_000),
      [
        [0, 2],
        [2, 4],
      ],
    ],
    [
      "a line longer than a block alone",
      lines(10, 1_000_000, 10),
      [
        [0, 1],
        [1, 2],
        [2, 3],
      ],
    ],
    [
      "a system line, which has no text",
      lines(BLOCK_TEXT_LENGTH, 0, 5),
      [
        [0, 2],
        [2, 3],
      ],
    ],
  ])("%s", (_name, list, expected) => {
    expect(ranges(list)).toEqual(expected);
  });

  it("keeps every block but the last where it was when lines are added", () => {
    const before = ranges(lines(9_000, 9_000, 9_000, 30, 30));
    for (const added of [30, 12_000]) {
      const after = ranges(lines(9_000, 9_000, 9_000, 30, 30, added));
      expect(after.slice(0, before.length - 1)).toEqual(before.slice(0, -1));
      expect(after[before.length - 1]?.[0]).toBe(before.at(-1)?.[0]);
    }
  });

  it("estimates the height of a block of long lines, and leaves short ones to the class", () => {
    const [short] = lineBlocks(lines(...Array<number>(25).fill(44)));
    const [long] = lineBlocks(lines(20_000));
    expect(short && estimatedBlockHeight(short)).toBeUndefined();
    expect(long && estimatedBlockHeight(long)).toBe(46 + 6 + 10_000);
  });
});
