import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { sleep, waitFor } from "../harness/wait";
import { ALICE, BOB, CAROL, openPicker, type SignedIn, startSignedIn, typeIn } from "./taken-over";

// A script in Carol's chat window listens, under every target a page may name, for every request
// that the other windows hand the main window, while the user writes to Bob in his window and to
// a group in the group's window. Carol's window hears none of it; the main window acts on it all.
const SECRET = "PRIVATE-TO-BOB: my door code is 4711";
const GROUP_LINE = "PRIVATE-TO-GROUP: the meeting moved";

const REQUESTS = [
  "chat:send",
  "chat:typing",
  "chat:nudge",
  "chat:read",
  "chat:closed",
  "requestCachedMessages",
  "clearCachedMessages",
  "requestChatHistory",
  "presence:request",
  "user:active",
  "activity:clear",
  "open:url",
  "group:send",
  "group:leave",
  "start-group-chat",
];

interface Heard {
  event: string;
  payload: unknown;
}

describe("a page that listens for the other windows' requests", () => {
  const running = sharedServiceAndDisplay();
  let alice: SignedIn;

  const overheard = async () =>
    (await alice.to("chat-3")).execute(
      () => ((window as unknown as { __overheard?: Heard[] }).__overheard ?? []) as Heard[],
    );

  beforeAll(async () => {
    alice = await startSignedIn(running, "overheard-alice");
    const carols = await alice.openChatWith("Carol Clark", "chat-3");
    await carols.executeAsync(
      (events: string[], targets: (string | null)[], done: () => void) => {
        const page = window as unknown as {
          __overheard?: unknown[];
          __nuvik: {
            listen(e: string, t: string | null, h: (r: unknown) => void): Promise<number>;
          };
        };
        const heard: unknown[] = [];
        page.__overheard = heard;
        void Promise.all(
          events.flatMap((event) =>
            targets.map((target) =>
              page.__nuvik.listen(event, target, (record) => {
                const { event: name, payload } = record as Heard;
                heard.push({ event: name, payload });
              }),
            ),
          ),
        ).then(() => done());
      },
      REQUESTS,
      [null, "main", "chat-2", "chat-3", "start-group-chat"],
    );
  });

  afterAll(async () => {
    await alice?.stop();
  });

  it("hears nothing of a message, a group line, typing, read marks or requests", async () => {
    const bobs = await alice.openChatWith("Bob Brown", "chat-2");
    await typeIn(bobs, "textarea", SECRET);
    await bobs.keys("Enter");
    await waitFor("the message to Bob", () =>
      running.service.control
        .messages({ userId: ALICE })
        .some((message) => message.toUserId === BOB && message.body === SECRET)
        ? true
        : undefined,
    );

    const picker = await openPicker(alice);
    for (const user of [BOB, CAROL]) {
      await picker.$(`label[data-user-id="${user}"] input[type=checkbox]`).click();
    }
    await picker.execute(() => {
      const create = [...document.querySelectorAll("button")].find(
        (button) => button.textContent === "Create",
      );
      setTimeout(() => create?.click(), 50);
    });
    const sessionId = await waitFor(
      "the group",
      () => running.service.control.groups()[0]?.sessionId,
    );
    const group = await alice.to(`group-${sessionId}`);
    await group.$("main[data-listening=true]").waitForExist();
    await typeIn(group, "textarea", GROUP_LINE);
    await group.keys("Enter");
    await waitFor("the group line", () =>
      running.service.control
        .groups()
        .some((each) => each.messages.some((message) => message.body === GROUP_LINE))
        ? true
        : undefined,
    );
    await sleep(1_000);

    const heard = await overheard();
    expect(JSON.stringify(heard)).not.toContain("PRIVATE");
    // Not even that something was sent: no request of another window reaches Carol's.
    expect(heard.map((each) => each.event)).toEqual([]);
  });
});
