// The group chat's lines keep their newest line in view as the chat's conversation does.
import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { i18n, initI18n, TranslationProvider } from "../foundation";
import { type FakeScrolling, installFakeScrolling } from "../testing";
import type { GroupMessage } from "./groupMessages";
import { GroupMessageList } from "./GroupMessageList";

beforeAll(() => {
  initI18n("en");
});

const line = (id: string): GroupMessage => ({
  id,
  fromUserId: 2,
  fromName: "Bob Brown",
  body: `line ${id}`,
  ts: 1,
});

function draw(ids: string[]) {
  const lines = ids.map(line);
  return (
    <TranslationProvider i18n={i18n}>
      <GroupMessageList lines={lines} />
    </TranslationProvider>
  );
}

describe("scrolling the group's lines to their end", () => {
  let scrolling: FakeScrolling;

  beforeEach(() => {
    scrolling = installFakeScrolling(1_000);
  });

  afterEach(() => {
    cleanup();
    scrolling.uninstall();
  });

  const box = (container: HTMLElement) =>
    container.querySelector("[data-part=lines]") as HTMLElement;

  it("scrolls smoothly at each change, and again while the lines change their height", () => {
    const { container, rerender } = render(draw(["a"]));
    expect(scrolling.scrollTo.mock.calls).toEqual([[{ top: 1_000, behavior: "smooth" }]]);
    scrolling.resize();
    expect(scrolling.tops()).toEqual([1_000]);
    scrolling.setHeight(3_000);
    scrolling.resize();
    scrolling.resize();
    scrolling.setHeight(5_000);
    scrolling.resize();
    expect(scrolling.tops()).toEqual([1_000, 3_000, 5_000]);

    fireEvent.wheel(box(container));
    scrolling.setHeight(6_000);
    scrolling.resize();
    expect(scrolling.tops()).toEqual([1_000, 3_000, 5_000]);

    rerender(draw(["a", "b"]));
    scrolling.setHeight(7_000);
    scrolling.resize();
    expect(scrolling.tops()).toEqual([1_000, 3_000, 5_000, 6_000, 7_000]);
  });

  it("scrolls on to the end when a smooth scroll stops short of it, until the user scrolls", () => {
    vi.useFakeTimers();
    try {
      const { container } = render(draw(["a"]));
      const list = box(container);
      Object.defineProperty(list, "scrollTop", { configurable: true, value: 600 });
      fireEvent.scroll(list);
      vi.advanceTimersByTime(200);
      expect(scrolling.tops()).toEqual([1_000, 1_000]);

      fireEvent.keyDown(list);
      fireEvent.scroll(list);
      vi.advanceTimersByTime(200);
      expect(scrolling.tops()).toEqual([1_000, 1_000]);
    } finally {
      vi.useRealTimers();
    }
  });
});
