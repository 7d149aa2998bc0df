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
});
