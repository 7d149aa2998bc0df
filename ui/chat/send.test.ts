// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { Attachment } from "./attachments";
import { pngBytes } from "./nodeTestSupport";
import { type SendInput, type SendPorts, sendDraft } from "./send";
import { hasSessionToken, uploadAttachment } from "./serviceCalls";
import {
  type EmittedEvent,
  installLocalStorage,
  startTestService,
  type TestService,
} from "../testing";

const ALICE = 1;
const BOB = 2;
const T = 1_797_000_000_000;

let standIn: TestService;
let emitted: EmittedEvent[];
let uploads: string[];
let inFlight: number;
let mostAtOnce: number;

// The real uploads to the stand-in, watched: which file, and how many at the same time.
const watchedUpload = async (file: File): Promise<Attachment> => {
  uploads.push(file.name);
  inFlight += 1;
  mostAtOnce = Math.max(mostAtOnce, inFlight);
  try {
    return await uploadAttachment(file);
  } finally {
    inFlight -= 1;
  }
};

function ports(overrides: Partial<SendPorts> = {}): SendPorts {
  return {
    hasToken: hasSessionToken,
    upload: watchedUpload,
    handOver: (message) => {
      emitted.push({ event: "chat:send", payload: message });
      return Promise.resolve(true);
    },
    newClientMsgId: () => "client-1",
    now: () => T,
    begin: vi.fn(),
    ...overrides,
  };
}

const input = (changes: Partial<SendInput> = {}): SendInput => ({
  buddyUserId: BOB,
  draftText: "  hello there \n",
  pendingImages: [],
  sending: false,
  ...changes,
});

const png = (name: string, seed: number) => new File([pngBytes(seed)], name, { type: "image/png" });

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
  emitted = [];
  uploads = [];
  inFlight = 0;
  mostAtOnce = 0;
});

describe("sending the draft", () => {
  it("uploads two images one after the other, then hands the message with both on", async () => {
    const send = ports();
    const outcome = await sendDraft(
      input({ pendingImages: [png("first.png", 1), png("second.png", 2)] }),
      send,
    );

    expect(uploads).toEqual(["first.png", "second.png"]);
    expect(mostAtOnce).toBe(1);
    expect(send.begin).toHaveBeenCalledTimes(1);
    expect(send.begin).toHaveBeenCalledWith(true);
    const records = [
      expect.objectContaining({ filename: "first.png", mime: "image/png" }),
      expect.objectContaining({ filename: "second.png", mime: "image/png" }),
    ];
    expect(emitted).toEqual([
      {
        event: "chat:send",
        payload: {
          toUserId: BOB,
          body: "hello there",
          clientMsgId: "client-1",
          attachments: records,
        },
      },
    ]);
    expect(outcome).toEqual({
      kind: "sent",
      line: { id: "client-1", from: "me", body: "hello there", ts: T, attachments: records },
    });
    // The records are the service's own: it serves those ids to the sender.
    const [first, second] = (emitted[0]?.payload as { attachments: Attachment[] }).attachments;
    expect(first?.id).not.toBe(second?.id);
    const served = await fetch(`${standIn.service.url}/attachments/${first?.id ?? ""}`, {
      headers: { Authorization: `Bearer ${localStorage.getItem("im_token") ?? ""}` },
    });
    expect(new Uint8Array(await served.arrayBuffer())).toEqual(pngBytes(1));
  });

  it("hands a text over without locking the composer", async () => {
    const send = ports();
    const outcome = await sendDraft(input(), send);

    expect(send.begin).toHaveBeenCalledWith(false);
    expect(outcome).toEqual({
      kind: "sent",
      line: { id: "client-1", from: "me", body: "hello there", ts: T, attachments: [] },
    });
    expect(emitted).toEqual([
      {
        event: "chat:send",
        payload: { toUserId: BOB, body: "hello there", clientMsgId: "client-1", attachments: [] },
      },
    ]);
  });

  it.each<[string, File[], string[]]>([
    ["a text", [], []],
    ["a text with an image, after its upload", [png("late.png", 4)], ["late.png"]],
  ])(
    "reports a message no main window took as not sent: %s",
    async (_, pendingImages, uploaded) => {
      const handed: string[] = [];
      const outcome = await sendDraft(
        input({ pendingImages }),
        ports({
          handOver: () => {
            handed.push(`after ${uploads.length} uploads`);
            return Promise.resolve(false);
          },
        }),
      );
      expect(outcome).toEqual({ kind: "noMainWindow" });
      expect(uploads).toEqual(uploaded);
      expect(handed).toEqual([`after ${uploaded.length} uploads`]);
    },
  );

  it("sends only an image with an empty body", async () => {
    const outcome = await sendDraft(
      input({ draftText: "   ", pendingImages: [png("p.png", 3)] }),
      ports(),
    );
    expect(outcome.kind).toBe("sent");
    expect(emitted[0]?.payload).toMatchObject({ body: "", attachments: [{ filename: "p.png" }] });
  });

  it("sends nothing when the second upload fails, and tells why", async () => {
    let calls = 0;
    const failingSecond = (file: File) => {
      calls += 1;
      if (calls === 2) {
        standIn.service.control.forceResponse({
          path: "/attachments",
          method: "POST",
          status: 500,
          body: "disk full",
          times: 1,
        });
      }
      return watchedUpload(file);
    };
    const outcome = await sendDraft(
      input({ pendingImages: [png("a.png", 1), png("b.png", 2)] }),
      ports({ upload: failingSecond }),
    );
    expect(outcome).toEqual({ kind: "failed", message: "500 disk full" });
    expect(uploads).toEqual(["a.png", "b.png"]);
    expect(emitted).toEqual([]);
  });

  it("gives no message for a failure without one", async () => {
    const outcome = await sendDraft(
      input({ pendingImages: [png("a.png", 1)] }),
      ports({ upload: () => Promise.reject(new Error("")) }),
    );
    expect(outcome).toEqual({ kind: "failed", message: undefined });
  });

  it.each<[string, Partial<SendInput>, boolean, string]>([
    ["no buddy", { buddyUserId: 0 }, true, "missingBuddy"],
    ["no token", {}, false, "notLoggedIn"],
    ["a send under way", { sending: true }, true, "nothingToSend"],
  ])("with %s sends nothing", async (_, changes, signedIn, kind) => {
    if (!signedIn) localStorage.clear();
    const send = ports();
    expect(await sendDraft(input({ ...changes, pendingImages: [png("x.png", 1)] }), send)).toEqual(
      expect.objectContaining({ kind }),
    );
    expect(uploads).toEqual([]);
    expect(emitted).toEqual([]);
    expect(send.begin).not.toHaveBeenCalled();
  });

  it("takes blanks without images for nothing to send", async () => {
    expect(await sendDraft(input({ draftText: "  " }), ports())).toEqual({ kind: "nothingToSend" });
  });
});
