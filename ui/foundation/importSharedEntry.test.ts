import { describe, expect, it } from "vitest";

import { importSharedEntryLazily } from "./importSharedEntry";

describe("importSharedEntryLazily", () => {
  it("loads the shared entry once and hands every caller the same exports", async () => {
    const [first, second] = await Promise.all([
      importSharedEntryLazily(),
      importSharedEntryLazily(),
    ]);
    expect(first).toBe(second);
    expect(first.APP_NAME).toBe("Nuvik");
  });
});
