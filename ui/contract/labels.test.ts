import { describe, expect, it } from "vitest";

import { chatLabel, groupLabel, isPlainToken, START_GROUP_CHAT_LABEL } from "./labels";

describe("the window labels", () => {
  it("names each window as the host's grant table knows it", () => {
    expect(chatLabel(7)).toBe("chat-7");
    expect(groupLabel("abc_1-2")).toBe("group-abc_1-2");
    expect(START_GROUP_CHAT_LABEL).toBe("start-group-chat");
  });

  it.each([
    ["abc_1-2", true],
    ["", false],
    ["a b", false],
    ["../main", false],
  ])("takes %j as a plain token: %j", (text, expected) => {
    expect(isPlainToken(text)).toBe(expected);
  });
});
