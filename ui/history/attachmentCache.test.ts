import { createHash } from "node:crypto";

import { afterEach, describe, expect, it, vi } from "vitest";

import { HTTP_BASE, setToken } from "../service";
import { installLocalStorage, installRecordingPlatform } from "../testing";
import { createAttachmentCache } from "./attachmentCache";
import { ATTACHMENTS, attachment, bytesOf, digestOf, setUpHost, tearDown } from "./testSupport";

afterEach(() => {
  tearDown();
  vi.unstubAllGlobals();
});

const sha256Of = (bytes: Uint8Array) => createHash("sha256").update(bytes).digest("hex");

describe("the service's download", () => {
  it("downloads with the bearer token from the service's attachment address", async () => {
    const fetchStub = vi.fn<(url: string, init: RequestInit) => Promise<Response>>(() =>
      Promise.resolve(new Response(new Uint8Array([9, 8]))),
    );
    vi.stubGlobal("fetch", fetchStub);
    const host = setUpHost();
    const cache = createAttachmentCache({ getToken: () => "tok" });
    const sha256 = createHash("sha256")
      .update(new Uint8Array([9, 8]))
      .digest("hex");
    const path = await cache.cacheAttachment(attachment({ id: "a b/c", sha256 }));
    const [url, init] = fetchStub.mock.calls[0] ?? [];
    expect(url).toBe(`${HTTP_BASE}/attachments/a%20b%2Fc`);
    expect([...new Headers(init?.headers)]).toEqual([["authorization", "Bearer tok"]]);
    expect(host.fs.readBytes(path ?? "")).toEqual(new Uint8Array([9, 8]));
  });

  it("takes a 401 for an attachment not to be had, and asks nobody to sign in again", async () => {
    const emitted = installRecordingPlatform();
    installLocalStorage();
    setToken("tok");
    vi.stubGlobal(
      "fetch",
      vi.fn(() => Promise.resolve(new Response("bad token", { status: 401 }))),
    );
    const host = setUpHost();
    const cache = createAttachmentCache({ getToken: () => "tok" });
    const bytes = new TextEncoder().encode("bad token");
    expect(await cache.cacheAttachment(attachment({ sha256: sha256Of(bytes) }))).toBeUndefined();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(emitted).toEqual([]);
    expect(host.fs.list().filter((path) => !path.endsWith("/"))).toEqual([]);
  });
});

describe("createAttachmentCache", () => {
  it("asks the token each time and hands it to the download it is given", async () => {
    setUpHost();
    let token = "first";
    const fetchAttachment = vi.fn((id: string) =>
      Promise.resolve({ ok: true, status: 200, bytes: bytesOf(id) }),
    );
    const cache = createAttachmentCache({ getToken: () => token, fetchAttachment });
    await cache.cacheAttachment(attachment({}));
    token = "second";
    const cached = await cache.cacheAttachments([attachment({ id: "a2", sha256: digestOf("a2") })]);
    expect(fetchAttachment.mock.calls).toEqual([
      ["a1", "first"],
      ["a2", "second"],
    ]);
    expect(cached[0]?.localPath).toBe(`${ATTACHMENTS}/${digestOf("a2")}.png`);
  });
});
