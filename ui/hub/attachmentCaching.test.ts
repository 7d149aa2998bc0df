// The attachment caching that follows a received and a sent message: "attachment:cached" and the
// history's local paths come only from a caching that went through.
import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { dayKeyOf } from "../history";
import { installEventBridge } from "./eventBridge";
import { dispatchFrame } from "./frames/dispatch";
import type { MainWindowHub } from "../hubCore";
import {
  openTestPage,
  SETTINGS_FILE,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";
import { renderHub, withMainWindowSocket } from "./testSupport";

const ALICE = 1;
const BOB = 2;
const CACHE = SETTINGS_FILE.replace(/settings\.json$/, "attachments");

let service: TestService;
let page: TestPage;
let hub: MainWindowHub | undefined;
let stopBridge: (() => void) | undefined;

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});

beforeEach(() => {
  service.reset();
  page = openTestPage();
  service.signIn(ALICE);
  vi.spyOn(console, "log").mockImplementation(() => undefined);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});

afterEach(async () => {
  stopBridge?.();
  await hub?.history.flushAll();
  hub = undefined;
  stopBridge = undefined;
  cleanup();
  vi.restoreAllMocks();
  page.close();
});

interface Upload {
  id: string;
  mime: string;
  filename: string;
  sha256: string;
}

// Through the service's own route, as the chat window does before "chat:send".
async function upload(filename: string, content: string): Promise<Upload> {
  const boundary = "----nuvik-test";
  const body =
    `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${filename}"\r\n` +
    `Content-Type: image/png\r\n\r\n${content}\r\n--${boundary}--\r\n`;
  const reply = await fetch(`${service.service.url}/attachments`, {
    method: "POST",
    headers: {
      Authorization: `Bearer ${localStorage.getItem("im_token") ?? ""}`,
      "Content-Type": `multipart/form-data; boundary=${boundary}`,
    },
    body,
  });
  expect(reply.status).toBe(200);
  return (await reply.json()) as Upload;
}

const cachePath = (attachment: Upload) => `${CACHE}/${attachment.sha256}.png`;

// The main window with its bridge, and Bob's chat window listening for the announcement.
async function mount(): Promise<unknown[]> {
  const rendered = renderHub();
  hub = rendered.hub();
  act(() => rendered.hub().profile.show({ userId: ALICE, displayName: "", imId: "" }));
  hub.settings.takeFile(hub.settings.current(), true);
  page.host.openWindow("chat-2");
  stopBridge = installEventBridge(hub);
  const heard: unknown[] = [];
  await page.host
    .window("chat-2")
    .listenEvent("attachment:cached", (record) => heard.push(record.payload), {
      target: "chat-2",
    });
  await page.host.flush();
  return heard;
}

// A message with the two attachments, received or sent; settles with its id and time once its
// record is in the history.
async function deliver(route: string, attachments: Upload[]) {
  const main = hub as MainWindowHub;
  let id = "m-1";
  let ts = 1_700_000_000_000;
  if (route === "received") {
    await act(async () => {
      dispatchFrame(
        main,
        JSON.stringify({
          type: "MSG_RECV",
          data: { fromUserId: BOB, body: "two", msgId: id, tsUnix: ts / 1000, attachments },
        }),
      );
      await page.host.flush();
    });
  } else {
    await act(async () => {
      await page.host
        .window("chat-2")
        .emitToAllWindows("chat:send", { toUserId: BOB, body: "two", attachments });
      await page.host.flush();
    });
    const sent = await waitFor(() => {
      const [message] = service.service.control.messages({ userId: ALICE });
      if (!message) throw new Error("not sent yet");
      return message;
    });
    id = sent.msgId;
    ts = sent.tsUnix * 1000;
  }
  const stored = await waitFor(async () => {
    const list = await main.history.loadDay(ALICE, BOB, dayKeyOf(ts));
    const record = list.find((entry) => entry.id === id);
    if (!record) throw new Error("not stored yet");
    return record;
  });
  return {
    id,
    stored,
    record: () => main.history.loadDay(ALICE, BOB, dayKeyOf(ts)),
  };
}

describe.each(["received", "sent"])("the attachments of a %s message", (route) => {
  // A refused download, a 401 included, asks nobody to sign in again.
  it.each([
    { status: 404, body: "attachment not found" },
    { status: 401, body: "bad token" },
  ])(
    "are announced with their local paths once cached, one refused with $status without",
    async (refusal) => {
      const heard = await mount();
      const reauth: unknown[] = [];
      await page.host
        .window("chat-2")
        .listenEvent("auth:required", (record) => reauth.push(record.payload), {});
      const first = await upload("a.png", "first picture");
      const missing = await upload("b.png", "second picture");
      service.service.control.forceResponse({
        path: `/attachments/${missing.id}`,
        method: "GET",
        ...refusal,
      });
      const { id, record } = await deliver(route, [first, missing]);
      const cached = [{ ...first, localPath: cachePath(first) }, missing];
      await waitFor(() =>
        expect(heard).toEqual([{ buddyUserId: BOB, msgId: id, attachments: cached }]),
      );
      expect((await record()).find((entry) => entry.id === id)?.attachments).toEqual(cached);
      await page.host.flush();
      expect(reauth).toEqual([]);
    },
  );

  // Each breaks the second attachment's caching, and settles once it has failed.
  it.each([
    {
      title: "the second file cannot be written",
      breakIt: (second: Upload) =>
        new Promise<void>((failed) => {
          page.host.fs.failWhen((call) => {
            const hit = call.op === "writeFileBytes" && call.path === cachePath(second);
            if (hit) failed();
            return hit;
          });
        }),
    },
    {
      title: "the second download breaks off",
      breakIt: (second: Upload) =>
        new Promise<void>((failed) => {
          const real = globalThis.fetch;
          vi.spyOn(globalThis, "fetch").mockImplementation((input, init) => {
            const url = input instanceof Request ? input.url : String(input);
            if (!url.endsWith(`/attachments/${second.id}`)) return real(input, init);
            failed();
            return Promise.reject(new TypeError("network connection lost"));
          });
        }),
    },
  ])("are neither announced nor stored with paths when $title", async ({ breakIt }) => {
    const heard = await mount();
    const first = await upload("a.png", "first picture");
    const second = await upload("b.png", "second picture");
    const failed = breakIt(second);
    const { id, stored, record } = await deliver(route, [first, second]);
    await failed;
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 50));
      await page.host.flush();
    });
    // The first file was cached before the second failed; nobody is told of it.
    expect(page.host.fs.exists(cachePath(first))).toBe(true);
    expect(heard).toEqual([]);
    expect(stored.attachments).toEqual([first, second]);
    expect((await record()).find((entry) => entry.id === id)?.attachments).toEqual([first, second]);
  });
});
