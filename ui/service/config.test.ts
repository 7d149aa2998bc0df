import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_HTTP_BASE, deriveWsUrl, readBuildSetting, readTimeLimit } from "./config";

describe("deriveWsUrl", () => {
  it.each([
    ["http://127.0.0.1:8790", "ws://127.0.0.1:8790/ws"],
    ["https://api.nuvik.im", "wss://api.nuvik.im/ws"],
    ["https://api.nuvik.im/", "wss://api.nuvik.im/ws"],
    ["https://api.nuvik.im//", "wss://api.nuvik.im//ws"],
    ["wss://push.nuvik.im", "wss://push.nuvik.im/ws"],
    ["ws://localhost:9000/", "ws://localhost:9000/ws"],
    ["https://example.com/api/v2", "wss://example.com/api/v2/ws"],
    ["127.0.0.1:8790", "ws://127.0.0.1:8790/ws"],
  ])("%s -> %s", (base, expected) => {
    expect(deriveWsUrl(base)).toBe(expected);
  });
});

describe("readBuildSetting", () => {
  const throwing = Object.defineProperty({}, "VITE_NUVIK_HTTP_BASE", {
    get() {
      throw new Error("no env");
    },
  });
  it.each<[string, unknown, string | undefined]>([
    ["a present text", { VITE_NUVIK_HTTP_BASE: "http://x:1" }, "http://x:1"],
    ["an absent name", { OTHER: "y" }, undefined],
    ["an empty text", { VITE_NUVIK_HTTP_BASE: "" }, undefined],
    ["a non-text value", { VITE_NUVIK_HTTP_BASE: 8790 }, undefined],
    ["a null record", null, undefined],
    ["a record that throws", throwing, undefined],
  ])("%s", (_name, env, expected) => {
    expect(readBuildSetting("VITE_NUVIK_HTTP_BASE", env)).toBe(expected);
  });
});

describe("readTimeLimit", () => {
  it.each<[string, unknown, number]>([
    ["a whole number of milliseconds", "2500", 2500],
    ["an absent setting", undefined, 30_000],
    ["zero", "0", 30_000],
    ["a negative number", "-5", 30_000],
    ["a fraction", "1.5", 30_000],
    ["a word", "soon", 30_000],
  ])("%s", (_name, value, expected) => {
    expect(readTimeLimit("VITE_LIMIT", 30_000, { VITE_LIMIT: value })).toBe(expected);
  });
});

describe("the base addresses of a page", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
    vi.resetModules();
  });

  async function freshConfig() {
    vi.resetModules();
    return import("./config");
  }

  it("default to the product's service", async () => {
    vi.stubEnv("VITE_NUVIK_HTTP_BASE", undefined);
    vi.stubEnv("VITE_NUVIK_WS_URL", undefined);
    const config = await freshConfig();
    expect(DEFAULT_HTTP_BASE).toBe("https://api.nuvik.im");
    expect(config.HTTP_BASE).toBe("https://api.nuvik.im");
    expect(config.WS_URL).toBe("wss://api.nuvik.im/ws");
  });

  it("keep the product's time limits unless the build shortens them", async () => {
    vi.stubEnv("VITE_NUVIK_REQUEST_TIME_LIMIT_MS", undefined);
    vi.stubEnv("VITE_NUVIK_FILE_TIME_LIMIT_MS", undefined);
    const product = await freshConfig();
    expect([product.REQUEST_TIME_LIMIT_MS, product.FILE_TIME_LIMIT_MS]).toEqual([30_000, 120_000]);
    vi.stubEnv("VITE_NUVIK_REQUEST_TIME_LIMIT_MS", "10000");
    vi.stubEnv("VITE_NUVIK_FILE_TIME_LIMIT_MS", "20000");
    const test = await freshConfig();
    expect([test.REQUEST_TIME_LIMIT_MS, test.FILE_TIME_LIMIT_MS]).toEqual([10_000, 20_000]);
  });

  it("take the HTTPS override unchanged and derive the socket address from it", async () => {
    vi.stubEnv("VITE_NUVIK_HTTP_BASE", "http://127.0.0.1:8790/");
    vi.stubEnv("VITE_NUVIK_WS_URL", undefined);
    const config = await freshConfig();
    expect(config.HTTP_BASE).toBe("http://127.0.0.1:8790/");
    expect(config.WS_URL).toBe("ws://127.0.0.1:8790/ws");
  });

  it("take the socket override as given", async () => {
    vi.stubEnv("VITE_NUVIK_HTTP_BASE", "http://127.0.0.1:8790");
    vi.stubEnv("VITE_NUVIK_WS_URL", "ws://127.0.0.1:9999/socket");
    const config = await freshConfig();
    expect(config.WS_URL).toBe("ws://127.0.0.1:9999/socket");
  });
});
