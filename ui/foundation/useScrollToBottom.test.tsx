import { cleanup, fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { type FakeScrolling, installFakeScrolling } from "../testing";
import { useScrollToBottom } from "./useScrollToBottom";

function Box({ value }: { value: number }) {
  const box = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  useScrollToBottom(box, content, value);
  return (
    <div ref={box} data-testid="box">
      <div ref={content} />
    </div>
  );
}

describe("scrolling the conversation to its bottom", () => {
  let scrolling: FakeScrolling;
  let scrollTo: FakeScrolling["scrollTo"];
  let tops: FakeScrolling["tops"];

  beforeEach(() => {
    scrolling = installFakeScrolling(1_000);
    ({ scrollTo, tops } = scrolling);
  });

  afterEach(() => {
    cleanup();
    scrolling.uninstall();
  });

  it("follows the bottom while the lines' heights settle, until the user scrolls", () => {
    const { getByTestId, rerender } = render(<Box value={1} />);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 1_000, behavior: "smooth" });

    scrolling.setHeight(1_400);
    scrolling.resize();
    expect(tops()).toEqual([1_000, 1_400]);

    fireEvent.wheel(getByTestId("box"));
    scrolling.setHeight(1_800);
    scrolling.resize();
    expect(tops()).toEqual([1_000, 1_400]);

    // A new line brings the box to the bottom again, and it follows it from there.
    rerender(<Box value={2} />);
    scrolling.setHeight(2_000);
    scrolling.resize();
    expect(tops()).toEqual([1_000, 1_400, 1_800, 2_000]);
  });

  it.each([
    // scrollTop from, to (content height 1,000, the box 0 high): still following?
    { from: 600, to: 300, follows: false },
    { from: 600, to: 999, follows: true },
    { from: 1_200, to: 1_000, follows: true },
    // The content shrank above the view meanwhile: the web view moved the box, not the user.
    { from: 600, to: 300, heightThen: 700, follows: true },
  ])(
    "a scroll from $from to $to: follows the bottom on: $follows",
    ({ from, to, heightThen, follows }) => {
      const { getByTestId } = render(<Box value={1} />);
      const box = getByTestId("box");
      for (const top of [from, to]) {
        if (top === to && heightThen !== undefined) scrolling.setHeight(heightThen);
        Object.defineProperty(box, "scrollTop", { configurable: true, value: top });
        fireEvent.scroll(box);
      }
      scrolling.setHeight(1_500);
      scrolling.resize();
      expect(tops()).toEqual(follows ? [1_000, 1_500] : [1_000]);
    },
  );

  it("scrolls on to the bottom when a scroll ends short of it, until the user scrolls", () => {
    vi.useFakeTimers();
    try {
      const { getByTestId } = render(<Box value={1} />);
      const box = getByTestId("box");
      Object.defineProperty(box, "scrollTop", { configurable: true, value: 600 });
      fireEvent.scroll(box);
      vi.advanceTimersByTime(200);
      expect(tops()).toEqual([1_000, 1_000]);

      fireEvent.keyDown(box);
      fireEvent.scroll(box);
      vi.advanceTimersByTime(200);
      expect(tops()).toEqual([1_000, 1_000]);
    } finally {
      vi.useRealTimers();
    }
  });
});
