import { afterEach, describe, expect, it, vi } from "vitest";

import { cacheNameOf, extensionForMime, isAttachmentId } from "./attachments";
import { ATTACHMENTS, attachment, bytesOf, digestOf, setUp, tearDown } from "./testSupport";
import type { Attachment } from "./types";

afterEach(tearDown);

const SHA = "0123456789abcdef".repeat(4);

describe("names in the cache", () => {
  it.each([
    ["image/png", "png"],
    ["IMAGE/PNG", "png"],
    ["image/jpeg", "jpg"],
    ["image/jpg", "bin"],
    ["image/gif", "gif"],
    ["image/WebP", "webp"],
    ["application/pdf", "bin"],
    ["constructor", "bin"],
    [undefined, "bin"],
  ])("the type %j gives the extension %j", (mime, extension) => {
    expect(extensionForMime(mime)).toBe(extension);
  });

  it.each([
    [SHA, SHA],
    [SHA.toUpperCase(), SHA],
    [SHA.slice(1), undefined],
    [`${SHA}0`, undefined],
    ["../x", undefined],
    [`${SHA.slice(0, 10)}\0${SHA.slice(11)}`, undefined],
    [`${SHA.slice(0, 62)}/x`, undefined],
    ["g".repeat(64), undefined],
    ["", undefined],
    [undefined, undefined],
  ])("the digest %j gives the name %j", (sha, name) => {
    expect(cacheNameOf(sha)).toBe(name);
  });

  it.each([
    ["a1", true],
    ["..", false],
    [".", false],
    ["", false],
    ["a/b", true],
  ])("the id %j may be asked for: %j", (id, allowed) => {
    expect(isAttachmentId(id)).toBe(allowed);
  });
});

describe("cacheAttachment", () => {
  it("caches only valid attachments, under the mapped extension, inside the cache folder", async () => {
    const { host, store, deps } = setUp({ getToken: () => "tok" });
    const hostile = [
      attachment({ id: "p1", sha256: "../x" }),
      attachment({ id: "p2", sha256: `${digestOf("p2").slice(0, 63)}\0` }),
      attachment({ id: "p3", sha256: digestOf("p3").toUpperCase() }),
      attachment({ id: "..", sha256: digestOf("..") }),
      attachment({ id: "", sha256: digestOf("") }),
      attachment({ id: ".", sha256: digestOf(".") }),
      attachment({ id: "p4", sha256: digestOf("p4"), mime: "image/jpg" }),
      attachment({ id: "p5", sha256: digestOf("p5"), mime: "IMAGE/JPEG" }),
      attachment({ id: "p6", sha256: `../../${digestOf("p6").slice(6)}` }),
    ];
    const results = [];
    for (const entry of hostile) results.push(await store.cacheAttachment(entry));

    const p3 = `${ATTACHMENTS}/${digestOf("p3")}.png`;
    const p4 = `${ATTACHMENTS}/${digestOf("p4")}.bin`;
    const p5 = `${ATTACHMENTS}/${digestOf("p5")}.jpg`;
    expect(results).toEqual([
      undefined,
      undefined,
      p3,
      undefined,
      undefined,
      undefined,
      p4,
      p5,
      undefined,
    ]);
    expect(vi.mocked(deps.fetchAttachment).mock.calls.map(([id]) => id)).toEqual([
      "p3",
      "p4",
      "p5",
    ]);
    const written = host.fs.history.filter((call) => call.op.startsWith("write"));
    expect(written.map((call) => call.path)).toEqual([p3, p4, p5]);
    const files = host.fs.list().filter((path) => !path.endsWith("/"));
    expect(files.every((path) => path.startsWith(`${ATTACHMENTS}/`))).toBe(true);
    expect(host.fs.readBytes(p3)).toEqual(bytesOf("p3"));
  });

  it("keeps no download under a digest that is not its own, so the real file still comes", async () => {
    const { host, store, deps } = setUp({ getToken: () => "tok" });
    const claimed = digestOf("a2");
    expect(await store.cacheAttachment(attachment({ id: "a1", sha256: claimed }))).toBeUndefined();
    expect(host.fs.list().filter((path) => !path.endsWith("/"))).toEqual([]);
    const path = await store.cacheAttachment(attachment({ id: "a2", sha256: claimed }));
    expect(path).toBe(`${ATTACHMENTS}/${claimed}.png`);
    expect(host.fs.readBytes(path ?? "")).toEqual(bytesOf("a2"));
    expect(vi.mocked(deps.fetchAttachment).mock.calls.map(([id]) => id)).toEqual(["a1", "a2"]);
  });

  it("does not download a file it already has", async () => {
    const { store, deps } = setUp({ getToken: () => "tok" });
    const first = await store.cacheAttachment(attachment({ id: "a1" }));
    const second = await store.cacheAttachment(attachment({ id: "a2", filename: "b.png" }));
    expect(second).toBe(first);
    expect(deps.fetchAttachment).toHaveBeenCalledTimes(1);
    expect(deps.fetchAttachment).toHaveBeenCalledWith("a1", "tok");
  });

  it.each([
    { title: "without a token", token: null, fetch: undefined },
    {
      title: "when refused with 401",
      token: "tok",
      fetch: () => Promise.resolve({ ok: false, status: 401, bytes: new Uint8Array() }),
    },
    {
      title: "when refused with 404",
      token: "tok",
      fetch: () => Promise.resolve({ ok: false, status: 404, bytes: new Uint8Array() }),
    },
  ])("caches nothing and answers none $title", async (row) => {
    const { host, store } = setUp({
      getToken: () => row.token,
      ...(row.fetch ? { fetchAttachment: row.fetch } : {}),
    });
    expect(await store.cacheAttachment(attachment({}))).toBeUndefined();
    expect(host.fs.list().filter((path) => !path.endsWith("/"))).toEqual([]);
  });

  it.each([
    {
      title: "the download breaks off",
      fetch: () => Promise.reject(new Error("network")),
      fail: undefined,
    },
    { title: "the file cannot be written", fetch: undefined, fail: "writeFileBytes" as const },
    { title: "the folder cannot be made", fetch: undefined, fail: "createDirectory" as const },
  ])("fails to its caller when $title", async (row) => {
    const { host, store } = setUp({
      getToken: () => "tok",
      ...(row.fetch ? { fetchAttachment: row.fetch } : {}),
    });
    if (row.fail) host.fs.failNext(row.fail);
    await expect(store.cacheAttachment(attachment({}))).rejects.toThrow();
    expect(host.fs.list().filter((path) => !path.endsWith("/"))).toEqual([]);
  });
});

describe("cacheAttachments", () => {
  it("gives each attachment's copy, with the local path only when cached", async () => {
    const { store } = setUp({ getToken: () => "tok" });
    const good = attachment({ extra: "kept" } as Partial<Attachment>);
    const bad = { ...attachment({ id: "b", sha256: "../x" }), localPath: "/etc/passwd" };
    const cached = await store.cacheAttachments([good, bad]);
    expect(cached).toEqual([
      { ...good, localPath: `${ATTACHMENTS}/${digestOf("a1")}.png` },
      attachment({ id: "b", sha256: "../x" }),
    ]);
    expect(cached[0]).not.toBe(good);
  });

  it("fails as a whole when one attachment's file cannot be written", async () => {
    const { host, store } = setUp({ getToken: () => "tok" });
    const first = attachment({ id: "a1" });
    const second = attachment({ id: "a2", sha256: digestOf("a2") });
    host.fs.failWhen((call) => call.op === "writeFileBytes" && call.path.includes(digestOf("a2")));
    await expect(store.cacheAttachments([first, second])).rejects.toThrow();
    expect(host.fs.exists(`${ATTACHMENTS}/${digestOf("a1")}.png`)).toBe(true);
  });
});
