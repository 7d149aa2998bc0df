// Where the emoticon picker's panel goes: above its button, aligned with the button's start,
// moved sideways only as far as it takes to stay inside the window.

// The sideways shift of a panel that would start at `left` and is `width` wide, so that it keeps
// `margin` from both edges of a window `windowWidth` wide: 0 when it fits; a panel wider than the
// room starts at the left margin.
export function shiftIntoWindow(
  left: number,
  width: number,
  windowWidth: number,
  margin: number,
): number {
  const overRight = left + width - (windowWidth - margin);
  const shift = overRight > 0 ? -overRight : 0;
  return Math.max(shift, margin - left);
}
