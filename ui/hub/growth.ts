// Whether a list grew since the last number seen. The first number only sets the base.
import type { RefObject } from "react";

export function noteCount(previous: RefObject<number | null>, count: number): boolean {
  const before = previous.current;
  if (before === count) return false;
  previous.current = count;
  return before !== null && count > before;
}
