import { describe, expect, it } from "vitest";

import { ATTENTION_INTERVAL_MS, createOtherWindows } from "./windows";

const T0 = 1_700_000_000_000;

describe("the attention's pace", () => {
  it("lets one flash go per interval, and a reset frees the next at once", () => {
    const { attention } = createOtherWindows();
    expect(attention.take(T0)).toBe(true);
    expect(attention.take(T0 + ATTENTION_INTERVAL_MS - 1)).toBe(false);
    expect(attention.take(T0 + ATTENTION_INTERVAL_MS)).toBe(true);
    attention.reset();
    expect(attention.inspect().lastAt).toBe(0);
    expect(attention.take(T0 + ATTENTION_INTERVAL_MS + 1)).toBe(true);
  });

  it("is not held off by a clock set back", () => {
    const { attention } = createOtherWindows();
    attention.take(T0);
    expect(attention.take(T0 - 5_000)).toBe(true);
  });
});

describe("each main window", () => {
  it("keeps its own group sessions and link pace", () => {
    const first = createOtherWindows();
    const second = createOtherWindows();
    expect(first.groups).not.toBe(second.groups);
    expect(first.links).not.toBe(second.links);
  });
});
