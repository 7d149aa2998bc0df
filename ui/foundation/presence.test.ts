import { describe, expect, it } from "vitest";

import { FLAG_DA_IMAGE, FLAG_EN_IMAGE, LOGO_URL } from "./images";
import { deviceIcon, dot, presenceColor, presenceRank } from "./presence";

describe("presence display", () => {
  it.each([
    ["online", "#34c759", "\u{1F7E2}", 0],
    ["away", "#ffe100", "\u{1F7E1}", 1],
    ["busy", "#ff3b30", "\u{1F534}", 2],
    ["offline", "#8bbaff", "\u26AA\uFE0F", 3],
    ["Online", "#8bbaff", "\u26AA\uFE0F", 3],
    ["", "#8bbaff", "\u26AA\uFE0F", 3],
    [undefined, "#8bbaff", "\u26AA\uFE0F", 3],
    [null, "#8bbaff", "\u26AA\uFE0F", 3],
  ])("%j", (state, color, mark, rank) => {
    expect([presenceColor(state), dot(state), presenceRank(state)]).toEqual([color, mark, rank]);
  });

  it.each([
    ["web", "\u{1F310}"],
    ["Web", ""],
    ["desktop", ""],
    ["", ""],
    [undefined, ""],
  ])("deviceIcon(%j)", (device, icon) => {
    expect(deviceIcon(device)).toBe(icon);
  });
});

describe("images", () => {
  it("has the logo file and the two inline flags", () => {
    // The test runner inlines small files; the build keeps the logo a file of its own.
    expect(LOGO_URL).toMatch(/^data:image\/svg\+xml,|\/nuvik-logo.*\.svg$/);
    expect(FLAG_EN_IMAGE).toMatch(/^data:image\/webp;base64,/);
    expect(FLAG_DA_IMAGE).toMatch(/^data:image\/webp;base64,/);
  });
});
