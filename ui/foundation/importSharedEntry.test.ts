import { afterEach, describe, expect, it, vi } from "vitest";

import {
  importSharedEntryLazily,
  type SharedEntry,
  setSharedEntryLoader,
} from "./importSharedEntry";

// Each case names its own loader (the test setup names the real entry, as the main script does;
// ui/libraryEntry's test loads it).
afterEach(() => {
  setSharedEntryLoader(undefined);
});

describe("importSharedEntryLazily", () => {
  it("asks the loader once, and again after a failed load", async () => {
    const entry: SharedEntry = { APP_NAME: "Nuvik" };
    const load = vi
      .fn<() => Promise<SharedEntry>>()
      .mockRejectedValueOnce(new TypeError("Importing a module script failed."))
      .mockResolvedValue(entry);
    setSharedEntryLoader(load);
    await expect(importSharedEntryLazily()).rejects.toThrow("Importing a module script failed.");
    expect(await importSharedEntryLazily()).toBe(entry);
    expect(await importSharedEntryLazily()).toBe(entry);
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("fails like a failed load while no loader is named", async () => {
    setSharedEntryLoader(undefined);
    await expect(importSharedEntryLazily()).rejects.toThrow("The shared entry has no loader");
  });
});
