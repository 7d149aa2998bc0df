import { afterEach, describe, expect, it, vi } from "vitest";

import {
  importSharedEntryLazily,
  type SharedEntry,
  setSharedEntryLoader,
} from "./importSharedEntry";

// The test setup names the real entry, as the main script does.
const realLoader = () => import("../libraryEntry");

afterEach(() => {
  setSharedEntryLoader(realLoader);
});

describe("importSharedEntryLazily", () => {
  it("loads the shared entry once and hands every caller the same exports", async () => {
    const [first, second] = await Promise.all([
      importSharedEntryLazily(),
      importSharedEntryLazily(),
    ]);
    expect(first).toBe(second);
    expect(first.APP_NAME).toBe("Nuvik");
  });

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
