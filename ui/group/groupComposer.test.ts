import { describe, expect, it } from "vitest";

import { canSendGroup, composerKeyAction, planGroupSend } from "./groupComposer";

describe("the group composer", () => {
  it.each([
    [true, false, "hi", true],
    [true, false, "  \n ", false],
    [true, false, "", false],
    [true, true, "hi", false],
    [false, false, "hi", false],
  ])("loggedIn %s, sending %s, draft %j: can send %s", (loggedIn, sending, draft, expected) => {
    expect(canSendGroup(loggedIn, sending, draft)).toBe(expected);
  });

  it.each([
    [{ key: "Enter", shiftKey: false, isComposing: false }, true, "send"],
    [{ key: "Enter", shiftKey: false, isComposing: false }, false, "suppress"],
    [{ key: "Enter", shiftKey: true, isComposing: false }, true, "default"],
    [{ key: "Enter", shiftKey: false, isComposing: true }, true, "default"],
    [{ key: "Enter", shiftKey: false, isComposing: false, keyCode: 229 }, true, "default"],
    [{ key: "a", shiftKey: false, isComposing: false }, true, "default"],
  ])("key %j with canSend %s: %s", (key, canSend, expected) => {
    expect(composerKeyAction(key, canSend)).toBe(expected);
  });

  it.each([
    ["  hello  ", false, true, { kind: "send", body: "hello" }],
    ["\n line one\nline two \t", false, true, { kind: "send", body: "line one\nline two" }],
    ["   ", false, true, { kind: "nothing" }],
    ["hello", true, true, { kind: "nothing" }],
    ["hello", false, false, { kind: "signedOut" }],
    ["  ", false, false, { kind: "nothing" }],
  ])("plans %j (sending %s, token %s) as %j", (draft, sending, token, plan) => {
    expect(planGroupSend(draft, sending, token)).toEqual(plan);
  });
});
