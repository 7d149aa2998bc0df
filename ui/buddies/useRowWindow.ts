// The rows of a scrolled list that are in view: the scroll position, the viewport's height and the
// row height are read from the page after every render, on scroll and on resize.
import { type RefObject, useCallback, useLayoutEffect, useRef, useState } from "react";

import { type RowRange, visibleRange } from "./visibleRange";

// Rows drawn beyond each edge of the view, so that a short scroll or a Tab finds its row there.
export const OVERSCAN_ROWS = 8;
// Until the first rows are measured: about one line of text with the row's padding.
export const ESTIMATED_ROW_HEIGHT = 32;

interface Metrics {
  scrollTop: number;
  viewportHeight: number;
  rowHeight: number;
}

export interface RowWindow extends RowRange {
  rowHeight: number;
  viewportRef: RefObject<HTMLDivElement | null>;
  topSpacerRef: RefObject<HTMLDivElement | null>;
  bottomSpacerRef: RefObject<HTMLDivElement | null>;
  onScroll(): void;
}

const sameMetrics = (a: Metrics, b: Metrics) =>
  a.scrollTop === b.scrollTop &&
  a.viewportHeight === b.viewportHeight &&
  Math.abs(a.rowHeight - b.rowHeight) < 0.01;

export function useRowWindow(count: number): RowWindow {
  const viewportRef = useRef<HTMLDivElement>(null);
  const topSpacerRef = useRef<HTMLDivElement>(null);
  const bottomSpacerRef = useRef<HTMLDivElement>(null);
  const drawnRef = useRef(0);
  const [metrics, setMetrics] = useState<Metrics>(() => ({
    scrollTop: 0,
    viewportHeight: window.innerHeight,
    rowHeight: ESTIMATED_ROW_HEIGHT,
  }));

  // A height of 0 means no layout (yet): the last figures stay.
  const measure = useCallback(() => {
    const viewport = viewportRef.current;
    if (!viewport) return;
    const drawn = drawnRef.current;
    const top = topSpacerRef.current?.getBoundingClientRect().bottom ?? 0;
    const bottom = bottomSpacerRef.current?.getBoundingClientRect().top ?? 0;
    const measured = { scrollTop: viewport.scrollTop, height: viewport.clientHeight };
    setMetrics((last) => {
      const next = {
        scrollTop: measured.scrollTop,
        viewportHeight: measured.height || last.viewportHeight,
        rowHeight: drawn > 0 && bottom > top ? (bottom - top) / drawn : last.rowHeight,
      };
      return sameMetrics(last, next) ? last : next;
    });
  }, []);

  const range = visibleRange({ ...metrics, count, overscan: OVERSCAN_ROWS });
  useLayoutEffect(() => {
    drawnRef.current = range.end - range.start;
    measure();
  });
  useLayoutEffect(() => {
    const viewport = viewportRef.current;
    if (!viewport || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(viewport);
    return () => observer.disconnect();
  }, [measure]);

  return {
    ...range,
    rowHeight: metrics.rowHeight,
    viewportRef,
    topSpacerRef,
    bottomSpacerRef,
    onScroll: measure,
  };
}
