import { describe, expect, it } from "vitest";

import { readAttachments } from "./attachments";

const record = { id: "att-1", mime: "image/png", filename: "a.png", sha256: "ab", size: 3 };

describe("readAttachments", () => {
  it.each([undefined, null, "att-1", 5, { id: "att-1" }])("reads %j as no attachments", (value) => {
    expect(readAttachments(value)).toEqual([]);
    expect(readAttachments(value, { asReceived: true, listsToo: true })).toEqual([]);
  });

  it("keeps a plain record as it is, its other fields too", () => {
    expect(readAttachments([record])).toEqual([record]);
  });

  it("reads the named fields as texts and leaves out an object there, and entries that are none", () => {
    const value = [
      { id: 17, mime: "image/png", filename: { name: "a.png" } },
      "att-2",
      [{ id: 3 }],
    ];
    expect(readAttachments(value)).toEqual([{ id: "17", mime: "image/png" }]);
  });

  it("keeps a missing named field as it came", () => {
    expect(readAttachments([{ id: "att-1", mime: null }])).toEqual([{ id: "att-1", mime: null }]);
  });

  it("as received, keeps the plain records untouched", () => {
    const numeric = { id: 17, filename: { name: "a.png" } };
    const [kept] = readAttachments([numeric, [{ id: 3 }], "x"], { asReceived: true });
    expect(kept).toBe(numeric);
    expect(readAttachments([numeric, [{ id: 3 }]], { asReceived: true })).toHaveLength(1);
  });

  it("with lists too, keeps a list among the entries as a record", () => {
    const list = [{ id: 3 }];
    expect(readAttachments([record, list, "x"], { asReceived: true, listsToo: true })).toEqual([
      record,
      list,
    ]);
  });
});
