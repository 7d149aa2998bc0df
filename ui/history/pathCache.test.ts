import { describe, expect, it, vi } from "vitest";

import { createPathCache } from "./pathCache";

describe("createPathCache", () => {
  it("builds a key's path once, also for asks that overlap", async () => {
    const paths = createPathCache();
    const build = vi.fn(() => Promise.resolve("/a"));
    const [first, second] = await Promise.all([paths.pathOf("k", build), paths.pathOf("k", build)]);
    expect([first, second, await paths.pathOf("k", build)]).toEqual(["/a", "/a", "/a"]);
    expect(build).toHaveBeenCalledTimes(1);
    expect(await paths.pathOf("other", () => Promise.resolve("/b"))).toBe("/b");
  });

  it("builds again after a build that failed", async () => {
    const paths = createPathCache();
    await expect(paths.pathOf("k", () => Promise.reject(new Error("no folder")))).rejects.toThrow();
    expect(await paths.pathOf("k", () => Promise.resolve("/a"))).toBe("/a");
  });

  it("builds again after the key is forgotten", async () => {
    const paths = createPathCache();
    await paths.pathOf("k", () => Promise.resolve("/a"));
    paths.forget("k");
    expect(await paths.pathOf("k", () => Promise.resolve("/b"))).toBe("/b");
  });
});
