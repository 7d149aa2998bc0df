import { describe, expect, it, vi } from "vitest";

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

  // The chat and the group windows both make their ids here.
  it.each([
    [
      "a page with UUIDs",
      undefined,
      /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/,
    ],
    ["a page without them", {}, /^c_\d+_[0-9a-f]+$/],
    [
      "a page whose UUIDs throw",
      {
        randomUUID: () => {
          throw new Error("insecure");
        },
      },
      /^c_\d+_[0-9a-f]+$/,
    ],
  ])("takes the page's own crypto: %s", (_name, crypto, pattern) => {
    if (crypto) vi.stubGlobal("crypto", crypto);
    try {
      expect(newClientMsgId()).toMatch(pattern);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
