import { describe, expect, it } from "vitest";

import { createRunningWork } from "./runningWork";

describe("createRunningWork", () => {
  it("hands the work back and keeps it until it settles, fulfilled or rejected", async () => {
    const work = createRunningWork();
    let finish: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (finish = resolve));
    const failed = Promise.reject(new Error("write failed"));
    expect(work.track(held)).toBe(held);
    expect(work.track(failed)).toBe(failed);
    expect(work.list()).toEqual([held, failed]);
    await failed.catch(() => undefined);
    await Promise.resolve();
    expect(work.list()).toEqual([held]);
    finish();
    await held;
    await Promise.resolve();
    expect(work.list()).toEqual([]);
  });
});
