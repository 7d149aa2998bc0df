// @vitest-environment node
import { createHash } from "node:crypto";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Attachment, RunningService } from "./index";
import { encodePng } from "./png";
import { startStandIn } from "../e2e/harness/service";
import { api, login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(() => service.control.reset());

const picture = encodePng(2, 2, new Uint8Array(16).fill(200));

function form(bytes: Uint8Array, filename: string, type: string): FormData {
  const data = new FormData();
  data.append("note", "the part before the file is not the file");
  data.append("file", new Blob([new Uint8Array(bytes)], { type }), filename);
  return data;
}

async function download(token: string, id: string) {
  const res = await fetch(`${service.url}/attachments/${encodeURIComponent(id)}`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  return {
    status: res.status,
    type: res.headers.get("content-type"),
    bytes: new Uint8Array(await res.arrayBuffer()),
  };
}

describe("attachments", () => {
  it("stores a multipart upload and serves the same bytes with their type", async () => {
    const alice = await login(service, "alice@example.com");
    const upload = await api(service, "POST", "/attachments", {
      token: alice,
      body: form(picture, "Holiday photo.png", "image/png"),
    });
    expect(upload.status).toBe(200);
    const record = upload.json as Attachment;
    expect(record).toEqual({
      id: expect.stringMatching(/.+/),
      mime: "image/png",
      filename: "Holiday photo.png",
      sha256: createHash("sha256").update(picture).digest("hex"),
    });

    const got = await download(alice, record.id);
    expect(got.status).toBe(200);
    expect(got.type).toBe("image/png");
    expect(Buffer.from(got.bytes).equals(picture)).toBe(true);
  });

  it("keeps binary content intact, boundary-like bytes included", async () => {
    const alice = await login(service, "alice@example.com");
    const tricky = Buffer.concat([
      Buffer.from([0, 255, 13, 10, 45, 45]),
      Buffer.from("\r\n--not-the-boundary\r\n"),
      Buffer.alloc(70_000, 7),
    ]);
    const upload = await api(service, "POST", "/attachments", {
      token: alice,
      body: form(tricky, "data.bin", ""),
    });
    const record = upload.json as Attachment;
    expect(record.mime).toBe("application/octet-stream");
    expect(record.sha256).toBe(createHash("sha256").update(tricky).digest("hex"));
    expect(Buffer.from((await download(alice, record.id)).bytes).equals(tricky)).toBe(true);
  });

  it("lets the recipient of a message download its attachment, and nobody else", async () => {
    const alice = await login(service, "alice@example.com");
    const bob = await login(service, "bob@example.com");
    const dave = await login(service, "dave@example.com");
    const upload = await api(service, "POST", "/attachments", {
      token: alice,
      body: form(picture, "p.png", "image/png"),
    });
    const record = upload.json as Attachment;
    expect((await download(bob, record.id)).status).toBe(404);

    const bobSocket = await TestSocket.signedIn(service, bob);
    const sent = await api(service, "POST", "/messages", {
      token: alice,
      body: { toUserId: userIdOf(service, "bob@example.com"), body: "", attachments: [record] },
    });
    expect(sent.status).toBe(200);
    expect(await bobSocket.next("MSG_RECV")).toMatchObject({ body: "", attachments: [record] });
    expect((await download(bob, record.id)).status).toBe(200);
    expect((await download(dave, record.id)).status).toBe(404);
  });

  it("refuses uploads without a file part and messages with unknown attachments", async () => {
    const alice = await login(service, "alice@example.com");
    const data = new FormData();
    data.append("other", new Blob([new Uint8Array(picture)]), "x.png");
    const noFile = await api(service, "POST", "/attachments", { token: alice, body: data });
    expect(noFile.status).toBe(400);
    expect(noFile.text).toBe("missing file part");

    const notMultipart = await api(service, "POST", "/attachments", { token: alice, body: {} });
    expect(notMultipart.status).toBe(400);

    const bogus = await api(service, "POST", "/messages", {
      token: alice,
      body: {
        toUserId: userIdOf(service, "bob@example.com"),
        body: "see attached",
        attachments: [{ id: "att-999", mime: "image/png", filename: "x.png", sha256: "00" }],
      },
    });
    expect(bogus.status).toBe(400);
    expect(bogus.text).toBe("unknown attachment");
  });
});
