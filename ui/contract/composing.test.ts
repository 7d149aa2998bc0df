import { describe, expect, it } from "vitest";

import { draftAfterFailedSend, isImeComposing } from "./composing";

// The chat and the group composers both ask this before Enter sends.
describe("isImeComposing", () => {
  it.each([
    [{ isComposing: true }, true],
    [{ isComposing: true, keyCode: 13 }, true],
    [{ isComposing: false, keyCode: 229 }, true],
    [{ isComposing: false, keyCode: 13 }, false],
    [{ isComposing: false }, false],
  ])("%j is %j", (key, expected) => {
    expect(isImeComposing(key)).toBe(expected);
  });
});

describe("draftAfterFailedSend", () => {
  it("gives a failed draft back unless something new was typed", () => {
    expect(draftAfterFailedSend("", " hi ")).toBe(" hi ");
    expect(draftAfterFailedSend("new", " hi ")).toBe("new");
  });
});
