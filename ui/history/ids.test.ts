import { describe, expect, it, vi } from "vitest";

import { isUserId, ownUserId, tokenSubject } from "./ids";

const base64Url = (text: string) =>
  btoa(String.fromCharCode(...new TextEncoder().encode(text)))
    .replace(/=+$/, "")
    .replace(/\+/g, "-")
    .replace(/\//g, "_");
const token = (claims: string) => `header.${base64Url(claims)}.signature`;

// Decoding the token is the service client's (token.test.ts); here only what the history takes.
describe("tokenSubject", () => {
  it.each([
    ["sub as a number", token('{"sub":42}'), 42],
    ["sub 0", token('{"sub":0}'), undefined],
    ["sub missing", token('{"exp":1}'), undefined],
    ["sub not a number", token('{"sub":"abc"}'), undefined],
    ["claims that are not JSON", token("{sub:1"), undefined],
    ["no token", null, undefined],
  ])("%s", (_title, text, expected) => {
    expect(tokenSubject(text)).toBe(expected);
  });
});

describe("isUserId", () => {
  it.each([
    [1, true],
    [Number.MAX_SAFE_INTEGER, true],
    [0, false],
    [-3, false],
    [1.5, false],
    [2 ** 60, false],
    [Number.NaN, false],
    [Number.POSITIVE_INFINITY, false],
    ["7", false],
    ["7x", false],
    [null, false],
  ])("%j: %j", (value, expected) => {
    expect(isUserId(value)).toBe(expected);
  });
});

describe("ownUserId", () => {
  const unreadable = () => {
    throw new Error("no storage");
  };

  it.each([
    ["the token's sub first", () => token('{"sub":42}'), 5, 42],
    ["the profile's id without a sub", () => token('{"exp":1}'), 5, 5],
    ["the profile's id when the token cannot be read", unreadable, 5, 5],
    ["0 for a profile id that may not reach a path", () => null, 1.5, 0],
    ["0 while neither is known", () => null, 0, 0],
  ])("%s", (_title, readToken, profileId, expected) => {
    expect(ownUserId(readToken, () => profileId)).toBe(expected);
  });

  it("does not ask for the profile's id when the token has one", () => {
    const profileId = vi.fn(() => 5);
    ownUserId(() => token('{"sub":42}'), profileId);
    expect(profileId).not.toHaveBeenCalled();
  });
});
