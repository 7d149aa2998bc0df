import { cleanup, fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useScrollToEnd } from "./useScrollToEnd";

// The newest line's reports, as the web view would give them.
let report: ((height: number) => void) | undefined;

class FakeResizeObserver {
  constructor(private readonly callback: ResizeObserverCallback) {}
  observe() {
    report = (height) =>
      this.callback(
        [{ contentRect: { height } } as ResizeObserverEntry],
        this as unknown as ResizeObserver,
      );
  }
  disconnect() {
    report = undefined;
  }
}

function List({ lines }: { lines: string[] }) {
  const endRef = useRef<HTMLDivElement>(null);
  useScrollToEnd(endRef, lines);
  return (
    <div data-testid="list">
      {lines.map((line) => (
        <div key={line}>{line}</div>
      ))}
      <div ref={endRef} />
    </div>
  );
}

describe("bringing the end of the group's lines into view", () => {
  const scrollIntoView = vi.fn();

  beforeEach(() => {
    vi.stubGlobal("ResizeObserver", FakeResizeObserver);
    Object.defineProperty(HTMLElement.prototype, "scrollIntoView", {
      configurable: true,
      value: scrollIntoView,
    });
  });

  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    Reflect.deleteProperty(HTMLElement.prototype, "scrollIntoView");
    scrollIntoView.mockReset();
  });

  it("scrolls smoothly at each change, and again while the newest line changes its height", () => {
    const { getByTestId, rerender } = render(<List lines={["a"]} />);
    expect(scrollIntoView.mock.calls).toEqual([[{ behavior: "smooth", block: "end" }]]);
    report?.(20);
    expect(scrollIntoView).toHaveBeenCalledTimes(1);
    report?.(3_000);
    report?.(3_000);
    report?.(5_000);
    expect(scrollIntoView).toHaveBeenCalledTimes(3);

    fireEvent.wheel(getByTestId("list"));
    expect(report).toBeUndefined();
    rerender(<List lines={["a", "b"]} />);
    expect(scrollIntoView).toHaveBeenCalledTimes(4);
    report?.(20);
    report?.(40);
    expect(scrollIntoView).toHaveBeenCalledTimes(5);
  });
});
