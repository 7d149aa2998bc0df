import { describe, expect, it } from "vitest";

import { TOP100_POPULAR_EMOJIS } from "../foundation";
import { buildPickerEmojis } from "./pickerEmojis";

const RULE_EMOJI = "❤️ 😀 😉 😄 😛 😮 😐 😵‍💫 😕 🫤 😢 🙁 😘 👍 😇 😈 😂 😵 💀 👀 😎 😠 🤩".split(
  " ",
);

describe("the picker's entries", () => {
  const entries = buildPickerEmojis();

  it("are the 23 rule emoji in the picker's order, then the 89 other popular ones in order", () => {
    expect(entries).toHaveLength(112);
    expect(entries.slice(0, 23)).toEqual(RULE_EMOJI);
    expect(entries.slice(23)).toEqual(
      TOP100_POPULAR_EMOJIS.filter((emoji) => !RULE_EMOJI.includes(emoji)),
    );
    expect([entries[0], entries[1], entries[23]]).toEqual(["❤️", "😀", "😭"]);
  });

  it("hold each emoji once, comparing whole sequences", () => {
    expect(new Set(entries).size).toBe(entries.length);
    expect(entries).toContain("😵‍💫");
    expect(entries).toContain("😵");
    for (const shared of ["❤️", "😢", "😘", "👍", "😇", "😈", "😂", "💀", "👀", "😎", "🤩"]) {
      expect(entries.indexOf(shared)).toBeLessThan(23);
    }
  });

  it("take a duplicate only at its first place", () => {
    expect(buildPickerEmojis(["a", "b"], ["c", "a", "c", "d"])).toEqual(["a", "b", "c", "d"]);
  });
});
