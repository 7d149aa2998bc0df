import { describe, expect, it } from "vitest";

import { getQueryParam } from "../contract";
import { parseUserId, readChatParams } from "./query";

describe("the window's parameters", () => {
  it("reads them as a form query", () => {
    expect(
      readChatParams("?buddy=123%20456%20789&name=Ann+B&uid=7&myName=Bj%C3%B8rn&uid=8"),
    ).toEqual({ buddyImId: "123 456 789", buddyName: "Ann B", buddyUserId: 7, myName: "Bjørn" });
    expect(readChatParams("")).toEqual({
      buddyImId: "",
      buddyName: "",
      buddyUserId: 0,
      myName: "",
    });
    expect(getQueryParam("name", "?name=%ZZ")).toBe("%ZZ");
  });

  it.each([
    ["7", 7],
    [" 12 ", 12],
    ["abc", 0],
    ["", 0],
    ["0", 0],
    ["-3", 0],
    ["1.5", 0],
    ["1e3", 0],
    ["9007199254740993", 0],
    ["7/../main", 0],
  ])("takes uid %j as %d", (text, id) => {
    expect(parseUserId(text)).toBe(id);
  });
});
