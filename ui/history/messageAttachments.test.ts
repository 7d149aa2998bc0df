process.env.TZ = "Europe/Copenhagen";

import { afterEach, describe, expect, it, vi } from "vitest";

import { createSetMessageAttachments, type MessageAttachmentsDeps } from "./messageAttachments";
import { BUDDY, dayPath, dayText, ME, record, setUpStoreContext, tearDown } from "./testSupport";

const EARLIER = "2024-03-10";

afterEach(tearDown);

function setUpAttachments(overrides: Partial<MessageAttachmentsDeps> = {}) {
  const { context, ...setup } = setUpStoreContext(() => Date.now());
  const whenAppended = vi.fn(() => Promise.resolve());
  const deps: MessageAttachmentsDeps = { ...context, whenAppended, ...overrides };
  return { ...setup, setMessageAttachments: createSetMessageAttachments(deps) };
}

describe("setMessageAttachments", () => {
  const cached = [{ id: "f1", mime: "image/png", filename: "a.png", sha256: "ab".repeat(32) }];

  it("without a time looks in the day the conversation's notes name", async () => {
    const { host, legacy, tracked, flush, setMessageAttachments } = setUpAttachments();
    vi.mocked(legacy.latestDay).mockResolvedValue(EARLIER);
    host.fs.write(dayPath(EARLIER), dayText([record("m", 1)]));
    await setMessageAttachments(BUDDY, "m", cached);
    await flush();
    expect(legacy.latestDay).toHaveBeenCalledWith(ME, BUDDY);
    expect(JSON.parse(host.fs.read(dayPath(EARLIER)) ?? "")).toEqual([
      { ...record("m", 1), attachments: cached },
    ]);
    expect(tracked).toHaveLength(1);
  });

  it("changes nothing when no day is named", async () => {
    const { host, setMessageAttachments } = setUpAttachments();
    await setMessageAttachments(BUDDY, "m", cached, 0);
    expect(host.fs.list()).toEqual([]);
  });

  it("looks for the message once its append has settled", async () => {
    let appended: () => void = () => undefined;
    const whenAppended = vi.fn(() => new Promise<void>((resolve) => (appended = resolve)));
    const { host, legacy, setMessageAttachments } = setUpAttachments({ whenAppended });
    const update = setMessageAttachments(BUDDY, 12 as unknown as string, cached);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(whenAppended).toHaveBeenCalledExactlyOnceWith(ME, BUDDY, "12");
    expect(legacy.latestDay).not.toHaveBeenCalled();
    appended();
    await update;
    expect(legacy.latestDay).toHaveBeenCalledOnce();
    expect(host.fs.list()).toEqual([]);
  });

  it.each([
    { title: "an id that is empty", msgId: "", attachments: cached },
    { title: "attachments that are not a list", msgId: "m", attachments: "none" },
  ])("starts no work for $title", async ({ msgId, attachments }) => {
    const { tracked, setMessageAttachments } = setUpAttachments();
    await setMessageAttachments(BUDDY, msgId, attachments as typeof cached);
    expect(tracked).toEqual([]);
  });
});
