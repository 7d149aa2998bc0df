import { cleanup, fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useScrollToBottom } from "./useScrollToBottom";

let resized: (() => void) | undefined;

class FakeResizeObserver {
  constructor(callback: () => void) {
    resized = callback;
  }
  observe() {}
  disconnect() {
    resized = undefined;
  }
}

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
  const scrollTo = vi.fn();
  let height = 1_000;

  beforeEach(() => {
    vi.stubGlobal("ResizeObserver", FakeResizeObserver);
    Object.defineProperty(HTMLElement.prototype, "scrollTo", {
      configurable: true,
      value: scrollTo,
    });
    Object.defineProperty(HTMLElement.prototype, "scrollHeight", {
      configurable: true,
      get: () => height,
    });
  });

  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    Reflect.deleteProperty(HTMLElement.prototype, "scrollTo");
    Reflect.deleteProperty(HTMLElement.prototype, "scrollHeight");
    scrollTo.mockReset();
    height = 1_000;
  });

  const tops = () => scrollTo.mock.calls.map(([options]) => (options as ScrollToOptions).top);

  it("follows the bottom while the lines' heights settle, until the user scrolls", () => {
    const { getByTestId, rerender } = render(<Box value={1} />);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 1_000, behavior: "smooth" });

    height = 1_400;
    resized?.();
    expect(tops()).toEqual([1_000, 1_400]);

    fireEvent.wheel(getByTestId("box"));
    height = 1_800;
    resized?.();
    expect(tops()).toEqual([1_000, 1_400]);

    // A new line brings the box to the bottom again, and it follows it from there.
    rerender(<Box value={2} />);
    height = 2_000;
    resized?.();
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
        if (top === to && heightThen !== undefined) height = heightThen;
        Object.defineProperty(box, "scrollTop", { configurable: true, value: top });
        fireEvent.scroll(box);
      }
      height = 1_500;
      resized?.();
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
