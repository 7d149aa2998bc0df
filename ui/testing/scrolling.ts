// Scrolling as jsdom lacks it: every element is `height` high and records the scrolls asked of
// it, and a content's change of size is reported when a test says so.
import { type Mock, vi } from "vitest";

export interface FakeScrolling {
  // Element.scrollTo on every element.
  readonly scrollTo: Mock;
  // The tops that the scrolls aimed at, in order.
  tops(): (number | undefined)[];
  // The scroll height of every element from now on.
  setHeight(height: number): void;
  // Reports a change of the observed content's size, as the web view would; nothing while no
  // observer is connected.
  resize(): void;
  uninstall(): void;
}

export function installFakeScrolling(height: number): FakeScrolling {
  let scrollHeight = height;
  let resized: (() => void) | undefined;
  const scrollTo = vi.fn();
  class FakeResizeObserver {
    constructor(callback: () => void) {
      resized = callback;
    }
    observe() {}
    disconnect() {
      resized = undefined;
    }
  }
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  Object.defineProperty(HTMLElement.prototype, "scrollTo", { configurable: true, value: scrollTo });
  Object.defineProperty(HTMLElement.prototype, "scrollHeight", {
    configurable: true,
    get: () => scrollHeight,
  });
  return {
    scrollTo,
    tops: () => scrollTo.mock.calls.map(([options]) => (options as ScrollToOptions).top),
    setHeight: (next) => {
      scrollHeight = next;
    },
    resize: () => resized?.(),
    uninstall: () => {
      vi.unstubAllGlobals();
      Reflect.deleteProperty(HTMLElement.prototype, "scrollTo");
      Reflect.deleteProperty(HTMLElement.prototype, "scrollHeight");
    },
  };
}
