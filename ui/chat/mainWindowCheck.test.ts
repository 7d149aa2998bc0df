import { afterEach, describe, expect, it } from "vitest";

import { installHostBackend } from "../foundation";
import { createFakeHost, type FakeHost } from "../testing";
import { mainWindowAnswers } from "./mainWindowCheck";

const OWN = "chat-7";
const BUDDY = 7;
const WAIT_MS = 30;

type Answer = (host: FakeHost) => Promise<void>;

// Who answers the chat window's presence request, and how.
const answerFrom =
  (window: string, payload: Record<string, unknown>, to: string | undefined = OWN): Answer =>
  (host) =>
    to === undefined
      ? host.window(window).emitToAllWindows("presence:update", payload)
      : host.window(window).emitToWindow(to, "presence:update", payload);

async function check(options: {
  windows: string[];
  answer?: Answer;
  noWindowList?: boolean;
}): Promise<{ answered: boolean; requests: unknown[]; host: FakeHost }> {
  const host = createFakeHost({ windows: options.windows });
  if (options.noWindowList) host.failOperation("allWindows", new Error("no list"));
  const requests: unknown[] = [];
  if (options.windows.includes("main")) {
    await host.window("main").listenEvent(
      "presence:request",
      (record) => {
        requests.push(record.payload);
        void options.answer?.(host);
      },
      {},
    );
  }
  installHostBackend(host.window(OWN));
  const answered = await mainWindowAnswers(BUDDY, WAIT_MS);
  await host.flush();
  return { answered, requests, host };
}

afterEach(() => installHostBackend(undefined));

describe("whether a main window takes the chat window's messages", () => {
  it.each<[string, Parameters<typeof check>[0], boolean]>([
    ["no main window is open", { windows: [OWN, "chat-8"] }, false],
    [
      "the main window answers for the buddy",
      { windows: ["main", OWN], answer: answerFrom("main", { userId: BUDDY, state: "away" }) },
      true,
    ],
    [
      "the main window answers to all windows",
      {
        windows: ["main", OWN],
        answer: answerFrom("main", { userId: BUDDY }, undefined),
      },
      true,
    ],
    [
      "the main window answers for another buddy only",
      { windows: ["main", OWN], answer: answerFrom("main", { userId: 8 }) },
      false,
    ],
    [
      "another window answers in the main window's place",
      { windows: ["main", OWN, "chat-8"], answer: answerFrom("chat-8", { userId: BUDDY }) },
      false,
    ],
    ["the main window answers nothing", { windows: ["main", OWN] }, false],
    [
      "the host gives no window list, and the main window answers",
      {
        windows: ["main", OWN],
        noWindowList: true,
        answer: answerFrom("main", { userId: BUDDY }),
      },
      true,
    ],
  ])("%s: %s", async (_, options, expected) => {
    const { answered, requests, host } = await check(options);
    expect(answered).toBe(expected);
    // The request goes out only while a main window may be there.
    expect(requests).toEqual(options.windows.includes("main") ? [{ buddyUserId: BUDDY }] : []);
    expect(host.listenerCount("presence:update", OWN)).toBe(0);
  });
});
