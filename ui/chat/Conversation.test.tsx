import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type * as Service from "../service";
import { pictureBytes, wholeText } from "../testing";

import type { Attachment } from "./attachments";
import type * as Links from "./links";
import { tokenizeMessageText } from "./links";
import { fetchUserAvatar, uploadAttachment } from "./serviceCalls";
import { startOfTodayMs } from "./time";
import {
  advance,
  type ChatWindowWorld,
  fromMain,
  type Heard,
  heardNames,
  heardOf,
  lineTexts,
  openChatWindow,
  OWN,
  settle,
  setUpWorld,
} from "./windowTestSupport";

vi.mock("../service", async (importOriginal) => ({
  ...(await importOriginal<typeof Service>()),
  uploadAttachment: vi.fn(),
  fetchUserAvatar: vi.fn(),
}));

// The real tokenizer, counted: each line drawn tokenizes its text once.
vi.mock("./links", async (importOriginal) => {
  const links = await importOriginal<typeof Links>();
  return { ...links, tokenizeMessageText: vi.fn(links.tokenizeMessageText) };
});

const upload = vi.mocked(uploadAttachment);
const avatar = vi.mocked(fetchUserAvatar);
const NOW = new Date(2026, 11, 14, 15, 0).getTime();
const TODAY = startOfTodayMs(NOW);

let world: ChatWindowWorld;
let objectUrls: { url: string; type: string }[];
let revoked: string[];

const composer = () => screen.getByPlaceholderText("Type a message…") as HTMLTextAreaElement;
const sendButton = () => screen.getByRole("button", { name: "Send" }) as HTMLButtonElement;
const chips = () =>
  screen.queryAllByTestId("image-chip").map((chip) => chip.firstChild?.textContent);
const fromBuddy = (body: string, ts: number, msgId: string) =>
  fromMain(world, "chat:recv", { fromUserId: 7, body, ts, msgId }, OWN);
const errorLine = () => screen.queryByRole("alert")?.textContent;
const png = (name: string) => new File(["png"], name, { type: "image/png" });
const record = (id: string, filename: string): Attachment => ({
  id,
  mime: "image/png",
  filename,
  sha256: `sha-${id}`,
});

function pick(files: File[]) {
  fireEvent.change(screen.getByTestId("file-input"), { target: { files } });
}

// An upload that answers when the test says so.
function heldUpload() {
  const waiting: { file: File; answer(result: Attachment | Error): void }[] = [];
  upload.mockImplementation(
    (file) =>
      new Promise<Attachment>((resolve, reject) => {
        waiting.push({
          file,
          answer: (result) => (result instanceof Error ? reject(result) : resolve(result)),
        });
      }),
  );
  return waiting;
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  objectUrls = [];
  revoked = [];
  Object.assign(URL, {
    createObjectURL: (blob: Blob) => {
      objectUrls.push({ url: `blob:nuvik/${objectUrls.length + 1}`, type: blob.type });
      return `blob:nuvik/${objectUrls.length}`;
    },
    revokeObjectURL: (url: string) => revoked.push(url),
  });
  upload.mockReset();
  avatar.mockReset();
  avatar.mockRejectedValue(new Error("404 no avatar"));
  world = await setUpWorld();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
});

describe("sending", () => {
  it("uploads two images in order, then sends the message with both records", async () => {
    const { container } = await openChatWindow(world);
    const waiting = heldUpload();
    pick([png("one.png"), png("two.png")]);
    fireEvent.change(composer(), { target: { value: "  look :) " } });
    expect(composer().value).toBe("  look 😀 ");
    expect(chips()).toEqual(["one.png", "two.png"]);
    await advance(world, 5_000);
    world.heard.length = 0;

    fireEvent.click(sendButton());
    await settle(world);
    expect(waiting.map((each) => each.file.name)).toEqual(["one.png"]);
    expect(screen.getByText("Uploading…")).toBeTruthy();
    expect(composer().disabled).toBe(true);
    for (const name of ["Attach image (or paste)", "Nudge", "Insert emoticon", "Remove"]) {
      for (const button of screen.getAllByRole("button", { name })) {
        expect((button as HTMLButtonElement).disabled).toBe(true);
      }
    }
    await act(async () => waiting[0]?.answer(record("att-1", "one.png")));
    expect(waiting.map((each) => each.file.name)).toEqual(["one.png", "two.png"]);
    expect(heardOf(world, "chat:send")).toEqual([]);
    await act(async () => waiting[1]?.answer(record("att-2", "two.png")));
    await settle(world);

    const [sent] = heardOf(world, "chat:send") as { clientMsgId: string }[];
    expect(sent).toEqual({
      toUserId: 7,
      body: "look 😀",
      clientMsgId: expect.any(String),
      attachments: [record("att-1", "one.png"), record("att-2", "two.png")],
    });
    // Handed over at once: the host's answer says the main window took it.
    expect(heardNames(world)).toEqual(["chat:send"]);
    expect(lineTexts(container)).toEqual([
      "Bob says:15:00look 😀Loading image: one.pngLoading image: two.png",
    ]);
    expect(composer().value).toBe("");
    expect(chips()).toEqual([]);
    expect(screen.queryByText("Uploading…")).toBeNull();
  });

  it("keeps the draft and the images when an upload fails, and shows why", async () => {
    const { container } = await openChatWindow(world);
    upload
      .mockResolvedValueOnce(record("att-1", "one.png"))
      .mockRejectedValueOnce(new Error("413 file too large"));
    pick([png("one.png"), png("two.png")]);
    fireEvent.change(composer(), { target: { value: "both" } });
    await settle(world);
    world.heard.length = 0;
    fireEvent.click(sendButton());
    await settle(world);
    expect(errorLine()).toBe("413 file too large");
    expect(composer().value).toBe("both");
    expect(chips()).toEqual(["one.png", "two.png"]);
    expect(heardOf(world, "chat:send")).toEqual([]);
    expect(lineTexts(container)).toEqual([]);
    expect(sendButton().disabled).toBe(false);

    upload.mockRejectedValueOnce(new Error(""));
    fireEvent.click(sendButton());
    await settle(world);
    expect(errorLine()).toBe("Send failed");
    expect(upload).toHaveBeenCalledTimes(3);
  });

  it("sends to a buddy who is offline, and says what the button needs", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(world, "presence:update", { userId: 7, state: "offline" }, OWN);
    expect(screen.getByTestId("presence").textContent).toBe("Ann B is Offline ");
    expect(sendButton().disabled).toBe(true);
    expect(sendButton().title).toBe("Buddy is offline (messages are not stored)");
    fireEvent.change(composer(), { target: { value: "for later" } });
    expect(sendButton().disabled).toBe(false);
    expect(sendButton().title).toBe("Send message");
    fireEvent.click(sendButton());
    await settle(world);
    expect(heardOf(world, "chat:send")).toEqual([
      expect.objectContaining({ toUserId: 7, body: "for later", attachments: [] }),
    ]);
    expect(lineTexts(container)).toHaveLength(1);
    await fromMain(world, "presence:update", { userId: 7, state: "online" }, OWN);
    expect(sendButton().title).toBe("Type a message and ensure connection");
  });

  it.each<[string, Partial<KeyboardEventInit> & { keyCode?: number }, boolean]>([
    ["Enter", {}, true],
    ["Shift+Enter", { shiftKey: true }, false],
    ["Enter while composing", { isComposing: true }, false],
    ["Enter with keyCode 229", { keyCode: 229 }, false],
  ])("%s sends: %s", async (_, keys, sends) => {
    await openChatWindow(world);
    fireEvent.change(composer(), { target: { value: "line" } });
    const taken = !fireEvent.keyDown(composer(), { key: "Enter", ...keys });
    await settle(world);
    expect(heardOf(world, "chat:send")).toHaveLength(sends ? 1 : 0);
    expect(taken).toBe(sends);
  });

  it("Enter with nothing to send does nothing", async () => {
    const { container } = await openChatWindow(world);
    fireEvent.keyDown(composer(), { key: "Enter" });
    await settle(world);
    expect(heardOf(world, "chat:send")).toEqual([]);
    expect(lineTexts(container)).toEqual([]);
    expect(errorLine()).toBeUndefined();
  });
});

describe("a send that no main window takes", () => {
  // What another window hears of the chat window's requests: nothing, also while the main window
  // is gone.
  async function watchFromChat8(): Promise<Heard[]> {
    const heard: Heard[] = [];
    for (const event of ["chat:send", "presence:request"]) {
      await world.host
        .window("chat-8")
        .listenEvent(event, (record) => heard.push({ event, payload: record.payload }), {});
    }
    return heard;
  }

  const pressEnter = (text: string) => {
    fireEvent.change(composer(), { target: { value: text } });
    fireEvent.keyDown(composer(), { key: "Enter" });
  };

  it.each<[string, () => Promise<void>]>([
    ["is closed", () => Promise.resolve(world.host.destroyWindow("main"))],
    ["does not listen for messages", () => world.mainListens("chat:send", false)],
  ])("fails when the main window %s, and keeps the text for another try", async (_, loseMain) => {
    const { container } = await openChatWindow(world);
    const heard = await watchFromChat8();
    await loseMain();
    pressEnter("are you there?");
    await settle(world);
    expect(errorLine()).toBe("Send failed");
    expect(composer().value).toBe("are you there?");
    expect(composer().disabled).toBe(false);
    expect(lineTexts(container)).toEqual([]);
    // The message was handed to no other window either.
    expect(heard).toEqual([]);
  });

  it("sends at the next try once the main window listens again", async () => {
    const { container } = await openChatWindow(world);
    await world.mainListens("chat:send", false);
    pressEnter("hello?");
    await settle(world);
    expect(errorLine()).toBe("Send failed");

    await world.mainListens("chat:send", true);
    fireEvent.keyDown(composer(), { key: "Enter" });
    await settle(world);
    expect(errorLine()).toBeUndefined();
    expect(heardOf(world, "chat:send")).toEqual([
      expect.objectContaining({ toUserId: 7, body: "hello?" }),
    ]);
    expect(lineTexts(container)).toEqual(["Bob says:15:00hello?"]);
    expect(composer().value).toBe("");
  });
});

describe("what the user types while a text is handed over", () => {
  // The main window's answers to "chat:send", each held until the test gives it.
  async function holdHandOvers(): Promise<(() => void)[]> {
    const held: (() => void)[] = [];
    world = await setUpWorld((backend) => ({
      ...backend,
      emitToWindow: (label, event, payload) =>
        event !== "chat:send"
          ? backend.emitToWindow(label, event, payload)
          : new Promise((resolve, reject) => {
              held.push(
                () => void backend.emitToWindow(label, event, payload).then(resolve, reject),
              );
            }),
    }));
    return held;
  }

  const screenshot = () => new File(["png"], "", { type: "image/png" });
  const paste = (file: File) =>
    fireEvent.paste(composer(), {
      clipboardData: { items: [{ type: "image/png", getAsFile: () => file }] },
    });

  it.each<[string, { mainTakes: boolean; typed: string; draft: string; error?: string }]>([
    ["stays once the main window took the text", { mainTakes: true, typed: "next", draft: "next" }],
    [
      "stays when the main window did not take it",
      { mainTakes: false, typed: "next", draft: "next", error: "Send failed" },
    ],
    [
      "is nothing: the text not taken comes back",
      { mainTakes: false, typed: "", draft: "first", error: "Send failed" },
    ],
  ])("%s", async (_, { mainTakes, typed, draft, error }) => {
    const held = await holdHandOvers();
    const { container } = await openChatWindow(world);
    if (!mainTakes) await world.mainListens("chat:send", false);
    fireEvent.change(composer(), { target: { value: "first" } });
    fireEvent.keyDown(composer(), { key: "Enter" });
    // Cleared in the same step as the key press, before the main window's answer.
    expect(composer().value).toBe("");
    expect(composer().disabled).toBe(false);
    if (typed !== "") fireEvent.change(composer(), { target: { value: typed } });
    paste(screenshot());
    await settle(world);
    expect(held).toHaveLength(1);

    held[0]?.();
    await settle(world);
    expect(composer().value).toBe(draft);
    expect(chips()).toEqual([`pasted-${NOW}.png`]);
    expect(errorLine()).toBe(error);
    expect(lineTexts(container)).toEqual(mainTakes ? ["Bob says:15:00first"] : []);
  });
});

describe("images in the composer", () => {
  it("drops chosen files that are not images, and removes a chip by its place", async () => {
    await openChatWindow(world);
    pick([new File(["%PDF"], "doc.pdf", { type: "application/pdf" })]);
    expect(chips()).toEqual([]);
    pick([png("a.png"), png("b.png"), png("a.png")]);
    fireEvent.click(screen.getAllByRole("button", { name: "Remove" })[2] as HTMLElement);
    expect(chips()).toEqual(["a.png", "b.png"]);
  });

  it("takes over a paste of a screenshot, and leaves a text paste alone", async () => {
    await openChatWindow(world);
    const screenshot = new File(["png"], "", { type: "image/png" });
    const pasted = fireEvent.paste(composer(), {
      clipboardData: { items: [{ type: "image/png", getAsFile: () => screenshot }] },
    });
    expect(pasted).toBe(false);
    expect(chips()).toEqual([`pasted-${NOW}.png`]);
    const textPaste = fireEvent.paste(composer(), {
      clipboardData: { items: [{ type: "text/plain", getAsFile: () => null }] },
    });
    expect(textPaste).toBe(true);
  });
  it("takes a picture the host pastes from the system clipboard, while the composer is open", async () => {
    let fromHost: ((payload: unknown, sender?: string) => void) | undefined;
    world = await setUpWorld((backend) => ({
      ...backend,
      listenEvent(event, handler, options) {
        if (event === "host:pasted-picture") {
          fromHost = (payload, sender) =>
            handler({ event, payload, id: 0, sender: sender ?? null });
        }
        return backend.listenEvent(event, handler, options);
      },
    }));
    await openChatWindow(world);
    const hand = (payload: unknown, sender?: string) => act(() => fromHost?.(payload, sender));
    hand({ type: "image/png", base64: btoa("png") });
    expect(chips()).toEqual([`pasted-${NOW}.png`]);
    // Only the host's own, and only pictures.
    hand({ type: "image/png", base64: btoa("png") }, "chat-8");
    hand({ type: "text/plain", base64: btoa("text") });
    hand({ type: "image/gif", base64: "not base64!" });
    expect(chips()).toEqual([`pasted-${NOW}.png`]);
    // Not while signed out.
    localStorage.removeItem("im_token");
    await advance(world, 1_500);
    hand({ type: "image/jpeg", base64: btoa("jpeg") });
    expect(chips()).toEqual([`pasted-${NOW}.png`]);
  });
});

describe("the emoticon picker", () => {
  it("offers 112 emoji, appends the chosen one without a typing notice, and closes", async () => {
    await openChatWindow(world);
    fireEvent.change(composer(), { target: { value: "hi" } });
    await advance(world, 2_000);
    world.heard.length = 0;
    fireEvent.click(screen.getByRole("button", { name: "Insert emoticon" }));
    const entries = screen.getAllByRole("menuitem");
    expect(entries).toHaveLength(112);
    expect([entries[0], entries[1], entries[23]].map((entry) => entry?.textContent)).toEqual([
      "❤️",
      "😀",
      "😭",
    ]);
    fireEvent.click(entries[1] as HTMLElement);
    expect(composer().value).toBe("hi😀");
    expect(screen.queryByTestId("emoticon-picker")).toBeNull();
    await advance(world, 3_000);
    expect(heardOf(world, "chat:typing")).toEqual([]);
  });

  it("closes on Escape, with the focus in the composer or on the picker", async () => {
    await openChatWindow(world);
    const button = screen.getByRole("button", { name: "Insert emoticon" });
    for (const focused of [composer, () => screen.getAllByRole("menuitem")[3] as HTMLElement]) {
      fireEvent.click(button);
      fireEvent.keyDown(focused(), { key: "Escape" });
      expect(screen.queryByTestId("emoticon-picker")).toBeNull();
    }
    expect(composer().value).toBe("");
  });

  it("closes on a press outside it, and the button toggles it", async () => {
    await openChatWindow(world);
    const button = screen.getByRole("button", { name: "Insert emoticon" });
    fireEvent.click(button);
    fireEvent.mouseDown(screen.getAllByRole("menuitem")[5] as HTMLElement);
    expect(screen.queryByTestId("emoticon-picker")).not.toBeNull();
    fireEvent.mouseDown(composer());
    expect(screen.queryByTestId("emoticon-picker")).toBeNull();
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(screen.queryByTestId("emoticon-picker")).not.toBeNull();
    fireEvent.mouseDown(button);
    fireEvent.click(button);
    expect(screen.queryByTestId("emoticon-picker")).toBeNull();
  });
});

describe("links", () => {
  async function linkIn(body: string) {
    await openChatWindow(world);
    await fromMain(world, "chat:recv", { fromUserId: 7, body, ts: NOW, msgId: "m1" }, OWN);
    world.heard.length = 0;
    return screen.getByRole("link");
  }

  it("open through open:url with a lower-case scheme, and never navigate", async () => {
    const link = await linkIn("see HTTPS://Example.com/a.");
    expect(link.textContent).toBe("HTTPS://Example.com/a");
    // The address is there to be copied, never followed.
    expect(link.getAttribute("href")).toBe("https://Example.com/a");
    expect(link.title).toBe("https://Example.com/a");
    expect(screen.getByTestId("message-body").textContent).toBe("see HTTPS://Example.com/a.");
    const before = location.href;

    expect(fireEvent.click(link)).toBe(false);
    expect(fireEvent.click(link, { ctrlKey: true })).toBe(false);
    expect(fireEvent.click(link, { shiftKey: true, metaKey: true })).toBe(false);
    expect(
      fireEvent(link, new MouseEvent("auxclick", { button: 1, bubbles: true, cancelable: true })),
    ).toBe(false);
    expect(
      fireEvent(link, new MouseEvent("auxclick", { button: 2, bubbles: true, cancelable: true })),
    ).toBe(false);
    expect(fireEvent.keyDown(link, { key: "Enter" })).toBe(false);
    await settle(world);
    expect(heardOf(world, "open:url")).toEqual(
      Array.from({ length: 5 }, () => ({ url: "https://Example.com/a" })),
    );
    expect(location.href).toBe(before);
  });

  it("keep opening the whole address from each part of a text too long to draw whole", async () => {
    const url = `https://x.dk/${"p".repeat(24_000)}`;
    await openChatWindow(world);
    await fromMain(
      world,
      "chat:recv",
      { fromUserId: 7, body: `see ${url} :)`, ts: NOW, msgId: "m1" },
      OWN,
    );
    world.heard.length = 0;
    const body = screen.getByTestId("message-body");
    expect(body.querySelectorAll("[data-text-part]")).toHaveLength(3);
    expect(body.textContent).toBe(`see ${url} \u{1F600}`);
    const pieces = screen.getAllByRole("link");
    expect(pieces.map((piece) => piece.title)).toEqual([url, url, url]);
    expect(pieces.map((piece) => piece.textContent).join("")).toBe(url);
    fireEvent.click(pieces[1] as HTMLElement);
    await settle(world);
    expect(heardOf(world, "open:url")).toEqual([{ url }]);
  });

  it("draw message text as text, never as markup", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(
      world,
      "chat:recv",
      { fromUserId: 7, body: '<img src=x onerror="alert(1)"> <b>hi</b>', ts: NOW, msgId: "x" },
      OWN,
    );
    expect(container.querySelector("[data-testid=message-body] img, b")).toBeNull();
    expect(screen.getByTestId("message-body").textContent).toBe(
      '<img src=x onerror="alert(1)"> <b>hi</b>',
    );
  });
});

describe("the conversation", () => {
  it("shows history with its divider and nudge lines, merged with live lines", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(
      world,
      "chat:recv",
      { fromUserId: 7, body: "live", ts: TODAY + 3_600_000, msgId: "" },
      OWN,
    );
    await fromMain(world, "chat:history", {
      buddyUserId: 7,
      isFallback: true,
      dayKey: "2026-12-14",
      messages: [
        { id: "h1", dir: "out", body: "morning", ts: TODAY + 1_000 },
        { id: "h2", dir: "out", messageType: "nudge", ts: TODAY + 2_000 },
        { id: `in:7:${TODAY + 3_600_000}`, dir: "in", body: "live", ts: TODAY + 3_600_000 },
      ],
    });
    expect(lineTexts(container)).toEqual([
      "Earlier chat (2026-12-14)",
      "Bob says:00:00morning",
      "You nudged Ann B",
      "Ann B says:01:00live",
    ]);
  });

  it("shows kept unread messages, then clears them and marks the chat read", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(world, "cachedMessages", {
      buddyUserId: 7,
      messages: [
        { body: "while you were away", ts: TODAY + 60_000 },
        { body: "", ts: TODAY + 61_000 },
      ],
    });
    await settle(world);
    expect(lineTexts(container)).toEqual(["Ann B says:00:01while you were away"]);
    expect(world.heard.map((each) => each.event)).toEqual(["clearCachedMessages", "chat:read"]);
    world.heard.length = 0;
    await fromMain(world, "chat:recv", { fromUserId: 7, body: "new", ts: NOW, msgId: "m2" }, OWN);
    await fromMain(world, "chat:recv", { fromUserId: 7, body: "new", ts: NOW, msgId: "m2" }, OWN);
    expect(lineTexts(container)).toHaveLength(2);
    expect(world.heard).toEqual([
      { event: "clearCachedMessages", payload: { buddyUserId: 7 } },
      { event: "chat:read", payload: { buddyUserId: 7 } },
      { event: "clearCachedMessages", payload: { buddyUserId: 7 } },
      { event: "chat:read", payload: { buddyUserId: 7 } },
    ]);
  });

  it("draws only the new line when a line joins a long conversation", async () => {
    const { container } = await openChatWindow(world);
    for (let n = 0; n < 30; n += 1) {
      await fromBuddy(`m${n}`, NOW, `${n}`);
    }
    const tokenized = vi.mocked(tokenizeMessageText);
    tokenized.mockClear();
    await fromBuddy("m30", NOW, "30");
    expect(lineTexts(container)).toHaveLength(31);
    expect(lineTexts(container).at(-1)).toBe("Ann B says:15:00m30");
    expect(tokenized.mock.calls).toEqual([["m30"]]);
  });

  it("lays a long conversation out in blocks of 25 lines in order, also once older lines come", async () => {
    const { container } = await openChatWindow(world);
    const blockSizes = () =>
      [...container.querySelectorAll(".chat-block")].map(
        (block) => block.querySelectorAll("[data-line]").length,
      );
    for (let n = 0; n < 55; n += 1) await fromBuddy(`live ${n}`, NOW + n * 1_000, `m${n}`);
    expect(blockSizes()).toEqual([25, 25, 5]);

    const older = Array.from({ length: 10 }, (_, n) => ({
      id: `h${n}`,
      dir: "in",
      body: `older ${n}`,
      ts: TODAY + n * 1_000,
    }));
    await fromMain(world, "chat:history", { buddyUserId: 7, messages: older });
    const bodies = lineTexts(container).map((text) => text?.replace(/^.*\d\d:\d\d/, ""));
    expect(bodies).toEqual([
      ...older.map((each) => each.body),
      ...Array.from({ length: 55 }, (_, n) => `live ${n}`),
    ]);
    expect(blockSizes()).toEqual([25, 25, 15]);
  });

  it("gives the earlier lines their date once the list changes after midnight", async () => {
    const lateEvening = TODAY + 86_400_000 - 120_000;
    vi.setSystemTime(lateEvening);
    const { container } = await openChatWindow(world);
    await fromBuddy("late", lateEvening, "a");
    expect(lineTexts(container)).toEqual(["Ann B says:23:58late"]);
    vi.setSystemTime(lateEvening + 180_000);
    await fromBuddy("early", Date.now(), "b");
    expect(lineTexts(container)).toEqual([
      "Ann B says:2026-12-14 23:58late",
      "Ann B says:00:01early",
    ]);
  });

  it("ignores an empty message, but marks a message read only when it is this buddy's", async () => {
    const { container } = await openChatWindow(world);
    const logs = vi.spyOn(console, "log").mockImplementation(() => undefined);
    await fromMain(world, "chat:recv", { fromUserId: 7, body: "", ts: NOW, msgId: "e" }, OWN);
    expect(lineTexts(container)).toEqual([]);
    expect(world.heard).toEqual([]);
    expect(logs.mock.calls).toEqual([
      [`[ChatWindow] Received chat:recv event - from:7, buddyUserId:7, msgId:e, body:`],
    ]);
  });
});

describe("attachment images", () => {
  function serveImages(status = 200, picture = pictureBytes()) {
    return vi
      .spyOn(globalThis, "fetch")
      .mockImplementation(async () =>
        status === 200
          ? new Response(picture, { headers: { "Content-Type": "image/png" } })
          : new Response("bad token", { status }),
      );
  }
  const withImages = (...attachments: Partial<Attachment>[]) => ({
    fromUserId: 7,
    body: "",
    ts: NOW,
    msgId: `m-${attachments.map((each) => each.id).join("-")}`,
    attachments,
  });

  it("fetches each image once with the token, shows it, and releases it at teardown", async () => {
    const served = serveImages();
    const { container, unmount } = await openChatWindow(world);
    await fromMain(
      world,
      "chat:recv",
      withImages(record("a 1", "p.png"), { id: "doc", mime: "application/pdf", filename: "" }),
      OWN,
    );
    expect(screen.getByText(wholeText("Attachment: attachment"))).toBeTruthy();
    await settle(world);
    const image = container.querySelector("img[data-attachment-id]") as HTMLImageElement;
    expect([image.getAttribute("src"), image.alt, image.title]).toEqual([
      "blob:nuvik/1",
      "p.png",
      "p.png",
    ]);
    expect(objectUrls).toEqual([{ url: "blob:nuvik/1", type: "image/png" }]);
    const [address, init] = served.mock.calls[0] ?? [];
    expect(String(address)).toMatch(/\/attachments\/a%201$/);
    expect(new Headers(init?.headers).get("Authorization")).toBe("Bearer aaa.bbb.ccc");

    await fromMain(world, "chat:recv", withImages(record("a 1", "again.png")), OWN);
    await settle(world);
    expect(served).toHaveBeenCalledTimes(1);
    unmount();
    expect(revoked).toEqual(["blob:nuvik/1"]);
  });

  it("never asks for an unusable id, and announces a refused token", async () => {
    const served = serveImages(401);
    await openChatWindow(world);
    await fromMain(
      world,
      "chat:recv",
      withImages(record("..", "dots.png"), record(".", "dot.png")),
      OWN,
    );
    await settle(world);
    expect(served).not.toHaveBeenCalled();
    await fromMain(world, "chat:recv", withImages(record("att-9", "p.png")), OWN);
    await settle(world);
    expect(screen.getByText(wholeText("Loading image: p.png"))).toBeTruthy();
    expect(heardOf(world, "auth:required")).toEqual([{ reason: "http 401 /attachments/att-9" }]);
  });

  it("keeps the loading text for a picture too large to decode, as for a failed download", async () => {
    const served = serveImages(200, pictureBytes(20_000, 20_000));
    const { container } = await openChatWindow(world);
    await fromMain(world, "chat:recv", withImages(record("big", "big.png")), OWN);
    await settle(world);
    expect(screen.getByText(wholeText("Loading image: big.png"))).toBeTruthy();
    expect(container.querySelector("img[data-attachment-id]")).toBeNull();
    expect(objectUrls).toEqual([]);
    await fromMain(world, "chat:recv", { ...withImages(), body: "next", msgId: "m-next" }, OWN);
    await settle(world);
    expect(served).toHaveBeenCalledTimes(2);
  });
});

describe("the buddy's picture", () => {
  it("loads again for a new version and releases the old one", async () => {
    avatar.mockResolvedValue(new Blob([pictureBytes()], { type: "text/html" }));
    await openChatWindow(world);
    expect(avatar).toHaveBeenLastCalledWith(7, 0);
    const tile = screen.getByTestId("buddy-avatar");
    expect(tile.querySelector("img")?.getAttribute("src")).toBe("blob:nuvik/1");
    expect(objectUrls[0]?.type).toBe("");
    await fromMain(world, "presence:update", { userId: 7, state: "busy", avatarVersion: 3 }, OWN);
    await settle(world);
    expect(avatar).toHaveBeenLastCalledWith(7, 3);
    expect(tile.querySelector("img")?.getAttribute("src")).toBe("blob:nuvik/2");
    expect(revoked).toEqual(["blob:nuvik/1"]);
    expect(tile.style.border).toBe("2px solid rgb(255, 59, 48)");
  });

  it("shows no picture too large to decode: the plain tile, or the picture shown before", async () => {
    avatar.mockResolvedValue(new Blob([pictureBytes(20_000, 20_000)], { type: "image/png" }));
    await openChatWindow(world);
    const tile = screen.getByTestId("buddy-avatar");
    expect(tile.querySelector("img")).toBeNull();
    avatar.mockResolvedValue(new Blob([pictureBytes()], { type: "image/png" }));
    await fromMain(world, "presence:update", { userId: 7, avatarVersion: 2 }, OWN);
    await settle(world);
    expect(tile.querySelector("img")?.getAttribute("src")).toBe("blob:nuvik/1");
    avatar.mockResolvedValue(new Blob([pictureBytes(5000, 5000)], { type: "image/png" }));
    await fromMain(world, "presence:update", { userId: 7, avatarVersion: 3 }, OWN);
    await settle(world);
    expect(avatar).toHaveBeenLastCalledWith(7, 3);
    expect(tile.querySelector("img")?.getAttribute("src")).toBe("blob:nuvik/1");
    expect([objectUrls.length, revoked]).toEqual([1, []]);
  });
});
