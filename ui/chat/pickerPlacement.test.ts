import { describe, expect, it } from "vitest";

import { shiftIntoWindow } from "./pickerPlacement";

describe("the picker's shift into the window", () => {
  it.each([
    ["fits where it is", 96, 300, 420, 0],
    ["ends exactly at the margin", 96, 312, 420, 0],
    ["moves left by what passes the margin", 96, 350, 420, -38],
    ["wider than the room: starts at the left margin", 96, 500, 420, -84],
    ["starts left of the margin: moves right", 4, 100, 420, 8],
  ])("%s", (_, left, width, windowWidth, shift) => {
    expect(shiftIntoWindow(left, width, windowWidth, 12)).toBe(shift);
  });
});
