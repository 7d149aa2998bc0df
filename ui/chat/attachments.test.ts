// @vitest-environment node
import { resolveObjectURL } from "node:buffer";

import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { type Attachment, fetchAttachmentUrl, isUsableAttachmentId } from "./attachments";
import { pngBytes } from "./nodeTestSupport";
import { uploadAttachment } from "./serviceCalls";
import { encodeBlankPng } from "../../tests/service/png";
import {
  type EmittedEvent,
  eventually,
  installLocalStorage,
  installRecordingPlatform,
  startTestService,
  type TestService,
} from "../testing";

const ALICE = 1;

let standIn: TestService;
let emitted: EmittedEvent[];

beforeAll(async () => {
  installLocalStorage();
  standIn = await startTestService();
});
afterAll(async () => {
  await standIn.stop();
});
beforeEach(async () => {
  standIn.service.control.reset();
  localStorage.clear();
  standIn.signIn(ALICE);
  emitted = installRecordingPlatform();
});

const upload = (bytes: Uint8Array<ArrayBuffer>, name: string, type: string) =>
  uploadAttachment(new File([bytes], name, { type }));

async function objectOf(url: string | undefined) {
  const blob = url === undefined ? undefined : resolveObjectURL(url);
  return blob && { type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) };
}

describe("fetching an image attachment", () => {
  it("makes an object URL of the service's bytes with the image type", async () => {
    const stored = await upload(pngBytes(4), "p.png", "image/png");
    const url = await fetchAttachmentUrl(stored, new Map());
    expect(await objectOf(url)).toEqual({ type: "image/png", bytes: pngBytes(4) });
  });

  it("gives a type outside the fixed list no type at all", async () => {
    const stored = await upload(pngBytes(2), "x.svg", "image/svg+xml");
    expect((await objectOf(await fetchAttachmentUrl(stored, new Map())))?.type).toBe("");
  });

  it.each([
    ["a picture too large to decode", encodeBlankPng(20_000, 20_000), "image/png"],
    ["a vector picture", new TextEncoder().encode("<svg/>"), "image/svg+xml"],
    ["bytes that are no picture", new TextEncoder().encode("<!doctype html>"), "image/png"],
  ])("gives nothing for %s", async (_name, bytes, type) => {
    const stored = await upload(new Uint8Array(bytes), "x", type);
    expect(await fetchAttachmentUrl(stored, new Map())).toBeUndefined();
  });

  it("asks nothing for an id it holds, an unusable id, or without a token", async () => {
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    const image = (id: string): Attachment => ({
      id,
      mime: "image/png",
      filename: "f",
      sha256: "",
    });
    expect(await fetchAttachmentUrl(image("a1"), new Map([["a1", "blob:held"]]))).toBe("blob:held");
    for (const id of ["", ".", ".."]) {
      expect(await fetchAttachmentUrl(image(id), new Map())).toBeUndefined();
    }
    localStorage.clear();
    expect(await fetchAttachmentUrl(image("a2"), new Map())).toBeUndefined();
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("announces a refused token with the id as it is", async () => {
    const stored = await upload(pngBytes(1), "p.png", "image/png");
    localStorage.setItem("im_token", "not.a.token");
    expect(await fetchAttachmentUrl(stored, new Map())).toBeUndefined();
    await eventually(() =>
      expect(emitted).toEqual([
        { event: "auth:required", payload: { reason: `http 401 /attachments/${stored.id}` } },
      ]),
    );
  });

  it("gives nothing and announces nothing for an attachment the service does not have", async () => {
    const missing = { id: "att/../x y", mime: "image/png", filename: "f", sha256: "" };
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    expect(await fetchAttachmentUrl(missing, new Map())).toBeUndefined();
    expect(String(fetchSpy.mock.calls[0]?.[0])).toBe(
      `${standIn.service.url}/attachments/att%2F..%2Fx%20y`,
    );
    expect(emitted).toEqual([]);
  });

  it.each([
    ["", false],
    [".", false],
    ["..", false],
    ["att-1", true],
    ["...", true],
  ])("takes the id %j as usable: %s", (id, usable) => {
    expect(isUsableAttachmentId(id)).toBe(usable);
  });
});
