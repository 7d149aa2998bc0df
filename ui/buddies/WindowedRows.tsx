// A scrolled column of equal rows of which only those in view (and a few beyond) are in the page;
// spacers stand for the others, so the scroll bar and position are those of the whole list.
import type { CSSProperties, ReactNode } from "react";

import { useRowWindow } from "./useRowWindow";

export interface WindowedRowsProps<T> {
  items: readonly T[];
  style: CSSProperties;
  // The row of one item, with its key.
  renderRow(item: T, index: number): ReactNode;
}

export function WindowedRows<T>({ items, style, renderRow }: WindowedRowsProps<T>) {
  const count = items.length;
  const { start, end, rowHeight, viewportRef, topSpacerRef, bottomSpacerRef, onScroll } =
    useRowWindow(count);
  const rows = items.slice(start, end).map((item, offset) => renderRow(item, start + offset));
  return (
    <div ref={viewportRef} style={style} onScroll={onScroll}>
      <div ref={topSpacerRef} style={{ height: start * rowHeight }} aria-hidden="true" />
      {rows}
      <div ref={bottomSpacerRef} style={{ height: (count - end) * rowHeight }} aria-hidden="true" />
    </div>
  );
}
