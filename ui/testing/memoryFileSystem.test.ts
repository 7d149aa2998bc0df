import { describe, expect, it } from "vitest";

import { createMemoryFileSystem } from "./memoryFileSystem";

describe("memory file system", () => {
  it("reads text as the host does: one leading byte-order mark dropped, bad bytes replaced", async () => {
    const fs = createMemoryFileSystem();
    fs.write("/d/a.txt", "\uFEFF\uFEFFhej");
    fs.write("/d/b.bin", new Uint8Array([0x61, 0xff]));
    expect(await fs.readFileText("/d/a.txt")).toBe("\uFEFFhej");
    expect(fs.read("/d/a.txt")).toBe("\uFEFF\uFEFFhej");
    expect(await fs.readFileText("/d/b.bin")).toBe("a\uFFFD");
  });

  it("writes only into existing folders and creates folders with their parents", async () => {
    const fs = createMemoryFileSystem();
    await expect(fs.writeFileText("/x/y/z.json", "{}")).rejects.toThrow();
    await fs.createDirectory("/x/y");
    await fs.createDirectory("/x/y");
    await fs.writeFileText("/x/y/z.json", "{}");
    await expect(fs.readFileText("/x/y")).rejects.toThrow();
    await expect(fs.readFileText("/x/missing")).rejects.toThrow();
    expect(fs.list()).toEqual(["/x/", "/x/y/", "/x/y/z.json"]);
  });

  it("fails on demand and records only what took effect", async () => {
    const fs = createMemoryFileSystem();
    fs.mkdir("/d");
    fs.failNext("writeFileText", new Error("disk full"));
    const stop = fs.failWhen((call) => call.path.endsWith(".lock"));
    await expect(fs.writeFileText("/d/a", "1")).rejects.toThrow("disk full");
    await fs.writeFileText("/d/a", "2");
    await expect(fs.fileExists("/d/x.lock")).rejects.toThrow();
    stop();
    expect(await fs.fileExists("/d/x.lock")).toBe(false);
    expect(fs.read("/d/a")).toBe("2");
    expect(fs.history).toEqual([
      { op: "writeFileText", path: "/d/a" },
      { op: "fileExists", path: "/d/x.lock" },
    ]);
  });

  it("holds one operation until released, letting others pass", async () => {
    const fs = createMemoryFileSystem();
    fs.mkdir("/d");
    const held = fs.holdNext("writeFileText");
    const slow = fs.writeFileText("/d/a", "slow");
    await held.reached;
    await fs.writeFileText("/d/a", "fast");
    expect(fs.read("/d/a")).toBe("fast");
    held.release();
    await slow;
    expect(fs.read("/d/a")).toBe("slow");

    const failing = fs.holdNext("writeFileText");
    const write = fs.writeFileText("/d/a", "never");
    failing.release(new Error("gone"));
    await expect(write).rejects.toThrow("gone");
    expect(fs.read("/d/a")).toBe("slow");
  });
});
