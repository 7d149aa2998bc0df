process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it } from "vitest";

import { createDayFiles } from "./dayFiles";
import { BUDDY, dayPath, ME, setUp, tearDown } from "./testSupport";

afterEach(tearDown);

describe("flushDay", () => {
  it("writes nothing for a day that was never loaded", async () => {
    const { host } = setUp();
    const days = createDayFiles(() => 0);
    expect(await days.flushDay(ME, BUDDY, "2024-03-14")).toBe(false);
    await days.flushAll(() => []);
    expect(host.fs.exists(dayPath("2024-03-14"))).toBe(false);
  });

  it("writes a loaded day as the list stands when the write starts", async () => {
    const { host } = setUp();
    const days = createDayFiles(() => 0);
    await days.ensureDay(ME, BUDDY, "2024-03-14");
    const first = days.flushDay(ME, BUDDY, "2024-03-14");
    days.setList(ME, BUDDY, "2024-03-14", [{ id: "a", dir: "out", body: "", ts: 1 }]);
    expect(await first).toBe(true);
    expect(JSON.parse(host.fs.read(dayPath("2024-03-14")) ?? "")).toEqual([
      { id: "a", dir: "out", body: "", ts: 1 },
    ]);
  });
});
