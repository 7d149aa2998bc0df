import { afterEach, beforeEach, describe, expect, it, type Mock, vi } from "vitest";

import { openTestPage, type TestPage } from "../testing";
import { createPageWatch, type PageListeners } from "./pageWatch";

let page: TestPage;
let listeners: { [K in keyof PageListeners]: Mock<() => void> };

beforeEach(() => {
  page = openTestPage();
  listeners = { activity: vi.fn(), visibility: vi.fn(), beforeUnload: vi.fn(), pageHide: vi.fn() };
});
afterEach(() => {
  page.close();
});

function fireAll(): void {
  window.dispatchEvent(new MouseEvent("mousemove"));
  window.dispatchEvent(new KeyboardEvent("keydown"));
  document.dispatchEvent(new Event("visibilitychange"));
  window.dispatchEvent(new Event("beforeunload"));
  window.dispatchEvent(new Event("pagehide"));
}

const calls = () => Object.values(listeners).map((listener) => listener.mock.calls.length);

describe("the page watch", () => {
  it("hears the page's events and the close request until it stops", async () => {
    const watch = createPageWatch();
    const closing = vi.fn(async () => undefined);
    watch.install(listeners, closing);
    await page.host.flush();
    expect(page.host.listenerCount("host:close-requested")).toBe(1);
    fireAll();
    expect(calls()).toEqual([2, 1, 1, 1]);

    watch.stop();
    fireAll();
    expect(calls()).toEqual([2, 1, 1, 1]);
    expect(page.host.listenerCount("host:close-requested")).toBe(0);
  });

  it("removes a close watch whose registration ends after the stop", async () => {
    const watch = createPageWatch();
    watch.install(listeners, async () => undefined);
    watch.stop();
    await page.host.flush();
    expect(page.host.listenerCount("host:close-requested")).toBe(0);
  });
});
