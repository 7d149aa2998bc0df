import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installAttentionReset, requestAttention } from "./attention";
import { type MainWindowHub, withinInterval } from "../hubCore";
import { openTestPage, type TestPage } from "../testing";
import { renderHub } from "./testSupport";

let page: TestPage;
let hub: MainWindowHub;
const T0 = 1_700_000_000_000;

beforeEach(() => {
  page = openTestPage();
  page.host.openWindow("chat-2");
  page.host.openWindow("group-g1");
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(T0);
  hub = renderHub().hub();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

// The windows asked to flash, in order.
const flashed = () =>
  page.host.attention.filter((call) => call.kind === "critical").map((call) => call.label);
const stopped = () =>
  page.host.attention.filter((call) => call.kind === null).map((call) => call.label);

async function requestAt(ms: number): Promise<void> {
  vi.setSystemTime(T0 + ms);
  requestAttention(hub);
  await page.host.flush();
}

describe("requestAttention", () => {
  it("makes every window of the client flash, the main window included", async () => {
    await requestAt(0);
    expect(flashed()).toEqual(["main", "chat-2", "group-g1"]);
    expect(page.host.attention.every((call) => call.by === "main")).toBe(true);
    expect(hub.windows.attention.inspect().lastAt).toBe(T0);
  });

  it.each(["main", "chat-2", "group-g1"])(
    "flashes nothing while the window %s has the focus",
    async (label) => {
      page.host.setFocused(label, true);
      await requestAt(0);
      expect(flashed()).toEqual([]);
      expect(hub.windows.attention.inspect().lastAt).toBe(0);
    },
  );

  it.each([
    { times: [0, 500, 1_300], flashes: 2 },
    { times: [0, 1_199], flashes: 1 },
    { times: [0, 1_200], flashes: 2 },
    { times: [0, 700, 1_400, 2_100], flashes: 2 },
  ])("requests at $times ms flash $flashes times", async ({ times, flashes }) => {
    for (const ms of times) await requestAt(ms);
    expect(flashed()).toHaveLength(flashes * 3);
  });

  it("flashes once for requests that come together", async () => {
    requestAttention(hub);
    requestAttention(hub);
    requestAttention(hub);
    await page.host.flush();
    expect(flashed()).toEqual(["main", "chat-2", "group-g1"]);
  });

  it("flashes the main window alone when the window list cannot be had", async () => {
    page.host.failOperation("allWindows");
    await requestAt(0);
    expect(flashed()).toEqual(["main"]);
  });

  it("counts a window whose focus query fails as not focused", async () => {
    page.host.setFocused("chat-2", true);
    page.host.failOperation("isWindowFocused");
    await requestAt(0);
    expect(flashed()).toEqual(["main", "chat-2", "group-g1"]);
  });

  it("goes on to the other windows when one of them fails", async () => {
    page.host.failOperation("requestWindowAttention", new Error("gone"), { once: true });
    await requestAt(0);
    expect(flashed()).toEqual(["chat-2", "group-g1"]);
  });

  it("is not held back for long by a clock that was set back", () => {
    expect(withinInterval(T0 + 100, T0)).toBe(true);
    expect(withinInterval(T0 - 60_000, T0)).toBe(false);
    expect(withinInterval(T0, 0)).toBe(false);
  });
});

describe("the attention reset", () => {
  it("stops the main window's request when it gains the focus, and frees the next request", async () => {
    const stop = installAttentionReset(hub);
    await page.host.flush();
    await requestAt(0);
    page.host.setFocused("main", true);
    await page.host.flush();
    expect(hub.windows.attention.inspect().lastAt).toBe(0);
    expect(stopped()).toEqual(["main"]);

    // Losing the focus does nothing; the next request is not held back by the interval.
    page.host.setFocused("main", false);
    await page.host.flush();
    expect(stopped()).toEqual(["main"]);
    await requestAt(300);
    expect(flashed()).toHaveLength(6);
    stop();
  });

  it('resets on "activity:clear" from a chat window', async () => {
    installAttentionReset(hub);
    await page.host.flush();
    await requestAt(0);
    await page.host.window("chat-2").emitToAllWindows("activity:clear", null);
    await page.host.flush();
    expect(hub.windows.attention.inspect().lastAt).toBe(0);
    expect(stopped()).toEqual(["main"]);
    await requestAt(500);
    expect(flashed()).toHaveLength(6);
  });

  it("resets at once when the main window has the focus when it is set up", async () => {
    page.host.setFocused("main", true);
    hub.windows.attention.take(T0);
    installAttentionReset(hub);
    await page.host.flush();
    expect(hub.windows.attention.inspect().lastAt).toBe(0);
    expect(stopped()).toEqual(["main"]);
  });

  it("does nothing at set-up while the main window has no focus", async () => {
    hub.windows.attention.take(T0);
    installAttentionReset(hub);
    await page.host.flush();
    expect(hub.windows.attention.inspect().lastAt).toBe(T0);
    expect(stopped()).toEqual([]);
  });

  it("listens no more once removed, also when removed before its listeners were in place", async () => {
    installAttentionReset(hub)();
    const stop = installAttentionReset(hub);
    await page.host.flush();
    stop();
    expect(page.host.listenerCount(undefined, "main")).toBe(0);
    hub.windows.attention.take(T0);
    page.host.setFocused("main", true);
    await page.host.window("chat-2").emitToAllWindows("activity:clear", null);
    await page.host.flush();
    expect(hub.windows.attention.inspect().lastAt).toBe(T0);
  });
});
