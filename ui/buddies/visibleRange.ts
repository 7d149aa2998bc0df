// Which rows of a scrolled list of equal rows are in view, plus `overscan` rows on either side.
export interface RowViewport {
  scrollTop: number;
  viewportHeight: number;
  rowHeight: number;
  count: number;
  overscan: number;
}

// Rows start to end - 1.
export interface RowRange {
  start: number;
  end: number;
}

export function visibleRange({
  scrollTop,
  viewportHeight,
  rowHeight,
  count,
  overscan,
}: RowViewport): RowRange {
  if (count <= 0) return { start: 0, end: 0 };
  const height = Math.max(0, viewportHeight);
  // The browser keeps the scroll position inside the content; so does this.
  const top = Math.min(Math.max(0, scrollTop), Math.max(0, count * rowHeight - height));
  const first = Math.min(count - 1, Math.floor(top / rowHeight));
  const last = Math.max(first + 1, Math.ceil((top + height) / rowHeight));
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + overscan) };
}
