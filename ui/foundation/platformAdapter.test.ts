import { describe, expect, it, vi } from "vitest";

import type { EventHandler, HostBackend } from "./host";
import type { PlatformAdapter } from "./platformAdapter";

// A host that answers only the calls a case expects.
function fakeHost(calls: Partial<HostBackend>): HostBackend {
  return new Proxy(calls as HostBackend, {
    get: (target, name: string) =>
      target[name as keyof HostBackend] ??
      (() => {
        throw new Error(`unexpected host call ${name}`);
      }),
  });
}

// A freshly loaded page, talking to the given host.
async function freshPage(backend?: HostBackend) {
  vi.resetModules();
  (await import("./host")).installHostBackend(backend);
  return import("./platformAdapter");
}

const otherAdapter = (): PlatformAdapter => ({
  emit: () => Promise.resolve(),
  listen: () => Promise.resolve(() => undefined),
  isDeskview: false,
  isWeb: true,
});

describe("the adapter registry", () => {
  it("fails with the set-up hint while no adapter is set", async () => {
    const { getPlatform } = await freshPage();
    expect(() => getPlatform()).toThrow(
      new Error(
        "Platform adapter not initialized. Call setPlatformAdapter() before using shared components.",
      ),
    );
  });

  it("returns the adapter set last", async () => {
    const { getPlatform, setPlatformAdapter, desktopPlatformAdapter } = await freshPage();
    const other = otherAdapter();
    setPlatformAdapter(other);
    setPlatformAdapter(desktopPlatformAdapter);
    expect(getPlatform()).toBe(desktopPlatformAdapter);
  });
});

describe("desktopPlatformAdapter", () => {
  it("is the desktop and not the web", async () => {
    const { desktopPlatformAdapter } = await freshPage();
    expect([desktopPlatformAdapter.isDeskview, desktopPlatformAdapter.isWeb]).toEqual([
      true,
      false,
    ]);
  });

  it("emits to all windows and completes when the host has taken the event", async () => {
    let accept: () => void = () => undefined;
    const emitToAllWindows = vi.fn(
      () =>
        new Promise<readonly string[]>((resolve) => {
          accept = () => resolve([]);
        }),
    );
    const { desktopPlatformAdapter } = await freshPage(fakeHost({ emitToAllWindows }));

    let done = false;
    const emitted = desktopPlatformAdapter.emit("auth:required", { reason: "401" }).then(() => {
      done = true;
    });
    expect(emitToAllWindows).toHaveBeenCalledWith("auth:required", { reason: "401" });
    await Promise.resolve();
    expect(done).toBe(false);
    accept();
    await emitted;
    expect(done).toBe(true);
  });

  it("hands the listener only the payload and returns the host's stop function", async () => {
    const handlers: EventHandler[] = [];
    const stop = vi.fn();
    const listenEvent = vi.fn((_event: string, handler: EventHandler) => {
      handlers.push(handler);
      return Promise.resolve(stop);
    });
    const { desktopPlatformAdapter } = await freshPage(fakeHost({ listenEvent }));

    const heard: unknown[] = [];
    const stopListening = await desktopPlatformAdapter.listen("i18n:changed", (payload) =>
      heard.push(payload),
    );
    expect(listenEvent).toHaveBeenCalledWith("i18n:changed", expect.any(Function), {});
    handlers[0]?.({ event: "i18n:changed", payload: { lang: "da" }, id: 7, sender: "main" });
    expect(heard).toEqual([{ lang: "da" }]);
    stopListening();
    expect(stop).toHaveBeenCalledOnce();
  });
});
