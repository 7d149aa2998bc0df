import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { startService, type RunningService } from "../../tests/service";
import {
  TOKEN_KEY,
  clearToken,
  getToken,
  isTokenExpired,
  readTokenClaims,
  setToken,
} from "./token";

const NOW_S = 1_750_000_000;

function base64Url(text: string): string {
  return Buffer.from(text, "utf8").toString("base64url");
}

function tokenWith(claims: unknown): string {
  return `${base64Url('{"alg":"HS256"}')}.${base64Url(JSON.stringify(claims))}.sig`;
}

describe("isTokenExpired", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(NOW_S * 1000 + 999);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<[string, string | null | undefined, number | undefined, boolean]>([
    ["exp 61 s ahead, default skew", tokenWith({ exp: NOW_S + 61 }), undefined, false],
    ["exp 60 s ahead, default skew", tokenWith({ exp: NOW_S + 60 }), undefined, true],
    ["exp in the past", tokenWith({ exp: NOW_S - 1 }), undefined, true],
    ["exp 1 s ahead, no skew", tokenWith({ exp: NOW_S + 1 }), 0, false],
    ["exp now, no skew", tokenWith({ exp: NOW_S }), 0, true],
    ["skew rounded down to whole seconds", tokenWith({ exp: NOW_S + 2 }), 1999, false],
    ["exp as numeric text", tokenWith({ exp: String(NOW_S + 3600) }), undefined, false],
    ["no token", null, undefined, true],
    ["empty token", "", undefined, true],
    ["no second part", "just-one-part", undefined, true],
    ["second part not base64url", "a.!!!not*base64.c", undefined, true],
    ["second part not JSON", `a.${base64Url("not json")}.c`, undefined, true],
    ["second part a JSON number", `a.${base64Url(String(NOW_S + 3600))}.c`, undefined, true],
    ["exp missing", tokenWith({ sub: 1 }), undefined, true],
    ["exp 0", tokenWith({ exp: 0 }), undefined, true],
    ["exp negative", tokenWith({ exp: -5 }), undefined, true],
    ["exp a word", tokenWith({ exp: "tomorrow" }), undefined, true],
  ])("%s", (_name, token, skew, expired) => {
    expect(skew === undefined ? isTokenExpired(token) : isTokenExpired(token, skew)).toBe(expired);
  });
});

describe("readTokenClaims", () => {
  it.each<[string, unknown, { sub?: number; exp?: number }]>([
    ["both usable", { sub: 7, exp: 99 }, { sub: 7, exp: 99 }],
    ["sub 0 dropped", { sub: 0, exp: 99 }, { exp: 99 }],
    ["sub not finite dropped", { sub: "x", exp: 99 }, { exp: 99 }],
    ["neither", { iat: 5 }, {}],
  ])("%s", (_name, claims, expected) => {
    expect(readTokenClaims(tokenWith(claims))).toEqual(expected);
  });

  it("gives none for an unreadable token", () => {
    expect(readTokenClaims("a")).toBeNull();
    expect(readTokenClaims(`a.${base64Url("[1,2]")}`)).toBeNull();
  });

  it.each<[string, string | null, number | undefined]>([
    ["sub as a number", tokenWith({ sub: 42 }), 42],
    ["sub as text", tokenWith({ sub: "42" }), 42],
    ["URL-safe letters and no padding", tokenWith({ sub: 7, name: "Åse ~~~>>>???" }), 7],
    ["two parts only", `h.${base64Url('{"sub":9}')}`, 9],
    ["a negative sub", tokenWith({ sub: -4 }), undefined],
    ["claims that are not an object", `h.${base64Url("null")}.s`, undefined],
    ["claims that are not JSON", `h.${base64Url("{sub:1")}.s`, undefined],
    ["a second part that is not base64", "h.***.s", undefined],
    ["a single part", base64Url('{"sub":5}'), undefined],
    ["an empty token", "", undefined],
    ["no token", null, undefined],
  ])("reads sub from %s", (_name, token, sub) => {
    expect(readTokenClaims(token)?.sub).toBe(sub);
  });

  it("reads a part without padding whose length needs two '='", () => {
    // '{"sub":12}' is 10 bytes: base64url of 14 characters
    const part = base64Url('{"sub":12}');
    expect(part.length % 4).toBe(2);
    expect(readTokenClaims(`h.${part}.s`)).toEqual({ sub: 12 });
  });

  describe("on a token of the service", () => {
    let service: RunningService;
    beforeAll(async () => {
      service = await startService({ port: 0, log: () => undefined });
    });
    afterAll(async () => {
      await service.stop();
    });

    it("finds the user's id and an expiry a day ahead", async () => {
      const reply = await fetch(`${service.url}/auth/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email: "carol@example.com", password: "password" }),
      });
      const { token } = (await reply.json()) as { token: string };
      const claims = readTokenClaims(token);
      expect(claims?.sub).toBe(service.control.userByEmail("carol@example.com")?.userId);
      const ahead = (claims?.exp ?? 0) - Date.now() / 1000;
      expect(ahead).toBeGreaterThan(24 * 3600 - 60);
      expect(isTokenExpired(token)).toBe(false);
      expect(isTokenExpired(service.control.issueToken(3, -10))).toBe(true);
    });
  });
});

describe("the stored token", () => {
  beforeEach(() => localStorage.clear());

  it("lives under im_token, shared with anything reading local storage", () => {
    expect(TOKEN_KEY).toBe("im_token");
    expect(getToken()).toBeNull();
    setToken("t1");
    expect(localStorage.getItem("im_token")).toBe("t1");
    localStorage.setItem("im_token", "t2");
    expect(getToken()).toBe("t2");
    clearToken();
    expect(localStorage.getItem("im_token")).toBeNull();
    expect(getToken()).toBeNull();
  });
});
