import { describe, expect, it } from "vitest";

import { newClientMsgId } from "./clientMsgId";

describe("newClientMsgId", () => {
  it("is a random UUID where the page offers one", () => {
    expect(newClientMsgId()).toMatch(
      /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/,
    );
  });

  it("falls back to the time and random hex digits", () => {
    expect(newClientMsgId(null, 1234)).toMatch(/^c_1234_[0-9a-f]+$/);
    const refusing = {
      randomUUID: () => {
        throw new Error("insecure");
      },
    };
    expect(newClientMsgId(refusing, 5)).toMatch(/^c_5_[0-9a-f]+$/);
  });
});
