import { fireEvent, render } from "@testing-library/react";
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
});
