import { afterEach, describe, expect, it, vi } from "vitest";

type Invoke = (op: string, args: Record<string, unknown>) => Promise<unknown>;

async function bridgeAnswering(invoke: Invoke) {
  vi.resetModules();
  Object.defineProperty(window, "__nuvik", {
    configurable: true,
    value: { label: "main", invoke, listen: vi.fn(), unlisten: vi.fn() },
  });
  return (await import("./hostBridge")).bridgeBackend;
}

afterEach(() => {
  Reflect.deleteProperty(window, "__nuvik");
});

describe("the page's bridge to the host", () => {
  it("takes the host's null as a done write, and a call left unanswered as a failure", async () => {
    const answers: unknown[] = [null, undefined, null];
    const backend = await bridgeAnswering(() => Promise.resolve(answers.shift()));
    await expect(backend.writeFileText("/a", "x")).resolves.toBeUndefined();
    expect(backend.hasEnded()).toBe(false);
    await expect(backend.writeFileText("/a", "y")).rejects.toThrow("the host has ended");
    expect(backend.hasEnded()).toBe(true);
    await backend.writeFileText("/a", "z");
    expect(backend.hasEnded()).toBe(true);
  });

  it("passes the host's refusal on without taking the host for ended", async () => {
    const backend = await bridgeAnswering(() => Promise.reject(new Error("No space left")));
    await expect(backend.writeFileText("/a", "x")).rejects.toThrow("No space left");
    expect(backend.hasEnded()).toBe(false);
  });

  it("asks the host once for its folder and for each join, and again after a failure", async () => {
    const calls: string[] = [];
    let failNext = true;
    const backend = await bridgeAnswering((op, args) => {
      calls.push(op === "path.join" ? `join ${(args.segments as string[]).join("|")}` : op);
      if (op === "path.app_data_dir" && failNext) {
        failNext = false;
        return Promise.reject(new Error("busy"));
      }
      if (op === "path.app_data_dir") return Promise.resolve("/data");
      return Promise.resolve((args.segments as string[]).join("/"));
    });
    await expect(backend.resolveAppDataDir()).rejects.toThrow("busy");
    const folders = await Promise.all([backend.resolveAppDataDir(), backend.resolveAppDataDir()]);
    expect(folders).toEqual(["/data", "/data"]);
    expect(await backend.joinPath(["/data", "a"])).toBe("/data/a");
    expect(await backend.joinPath(["/data", "a"])).toBe("/data/a");
    // Segments that would run together in a plain joined key are told apart.
    expect(await backend.joinPath(["/data/a"])).toBe("/data/a");
    expect(await backend.joinPath(["/data", "b"])).toBe("/data/b");
    expect(calls).toEqual([
      "path.app_data_dir",
      "path.app_data_dir",
      "join /data|a",
      "join /data/a",
      "join /data|b",
    ]);
  });
});
