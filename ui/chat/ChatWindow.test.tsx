import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type * as Service from "../service";

import { i18n, NUDGE_SOUND_URL, setActiveLanguage } from "../foundation";
import { ownDirectionTexts, wholeText } from "../testing";
import {
  ADDRESS,
  advance,
  type ChatWindowWorld,
  fromMain,
  heardNames,
  heardOf,
  lineTexts,
  openChatWindow,
  OWN,
  settle,
  setUpWorld,
} from "./windowTestSupport";
import { startEarlyChatSession } from "./earlySession";

vi.mock("../service", async (importOriginal) => ({
  ...(await importOriginal<typeof Service>()),
  fetchUserAvatar: vi.fn(() => Promise.reject(new Error("no avatar here"))),
}));

let world: ChatWindowWorld;

const composer = () => screen.getByPlaceholderText("Type a message…") as HTMLTextAreaElement;
const sendButton = () => screen.getByRole("button", { name: "Send" }) as HTMLButtonElement;
const nudgeButton = () => screen.getByRole("button", { name: "Nudge" }) as HTMLButtonElement;
const typingRow = () => screen.getByTestId("typing-row");
const nudgeSounds = () =>
  world.sounds.plays.filter((play) => play.sound === NUDGE_SOUND_URL && play.volume > 0).length;
const root = () => document.querySelector("main") as HTMLElement;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 11, 14, 15, 0));
  world = await setUpWorld();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
  setActiveLanguage("en");
});

describe("starting", () => {
  it("registers its seven listeners before it sends the three requests", async () => {
    await openChatWindow(world, ADDRESS, { keepHeard: true });
    expect(world.heard).toEqual([
      { event: "chat:read", payload: { buddyUserId: 7 } },
      { event: "presence:request", payload: { buddyUserId: 7 } },
      { event: "user:active", payload: { ts: Date.now() } },
      { event: "requestCachedMessages", payload: { buddyUserId: 7 } },
      { event: "requestChatHistory", payload: { buddyUserId: 7, limit: 250 } },
      { event: "presence:request", payload: { buddyUserId: 7 } },
    ]);
    expect(world.listenersAtFirstRequest).toEqual([
      "cachedMessages",
      "chat:history",
      "chat:recv",
      "presence:update",
      "typing:update",
      "nudge:recv",
      "chat:error",
    ]);
    const windowEvents = world.listens.filter((each) => !each.event.startsWith("host:"));
    expect(windowEvents.map((each) => each.event).slice(-7)).toEqual(world.listenersAtFirstRequest);
    expect(root().dataset.listening).toBe("true");
  });

  it("started as the page's code loads, it draws what came before the view in its first lines", async () => {
    history.replaceState(null, "", ADDRESS);
    startEarlyChatSession();
    await settle(world);
    expect(heardNames(world)).toEqual([
      "chat:read",
      "presence:request",
      "user:active",
      "requestCachedMessages",
      "requestChatHistory",
      "presence:request",
    ]);
    await fromMain(world, "chat:history", {
      buddyUserId: 7,
      messages: [{ id: "h1", dir: "in", body: "before the view", ts: Date.now() - 60_000 }],
    });
    await fromMain(world, "presence:update", { userId: 7, state: "busy", note: "Out" });
    world.heard.length = 0;

    const { container, unmount } = await openChatWindow(world, ADDRESS, { keepHeard: true });
    expect(lineTexts(container).join("\n")).toContain("before the view");
    expect(screen.getByText(wholeText("Ann B is Busy"))).not.toBeNull();
    expect(root().dataset.listening).toBe("true");
    // The view took that session over instead of starting its own.
    expect(world.heard).toEqual([]);
    expect(world.host.listenerCount("chat:history", OWN)).toBe(1);

    unmount();
    await settle(world);
    expect(heardNames(world)).toEqual(["chat:closed"]);
    expect(world.host.listenerCount(undefined, OWN)).toBe(0);
  });

  it("a view for another buddy ends the early session and starts its own", async () => {
    history.replaceState(null, "", "/chat?uid=8&name=Carl");
    startEarlyChatSession();
    await settle(world);
    world.heard.length = 0;
    await openChatWindow(world, ADDRESS, { keepHeard: true });
    expect(heardOf(world, "chat:closed")).toEqual([{ buddyUserId: 8 }]);
    expect(heardOf(world, "requestChatHistory")).toEqual([{ buddyUserId: 7, limit: 250 }]);
    expect(world.host.listenerCount("chat:history", OWN)).toBe(1);
  });

  it("listens for chat:error with its own label as target, for the rest without", async () => {
    await openChatWindow(world);
    const targets = Object.fromEntries(world.listens.map((each) => [each.event, each.target]));
    expect(targets).toEqual({
      "host:window-focus": OWN,
      "host:pasted-picture": OWN,
      "i18n:changed": undefined,
      cachedMessages: undefined,
      "chat:history": undefined,
      "chat:recv": undefined,
      "presence:update": undefined,
      "typing:update": undefined,
      "nudge:recv": undefined,
      "chat:error": OWN,
    });
  });

  it("sends none of the requests when a registration fails", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    cleanup();
    world = await setUpWorld((backend) => ({
      ...backend,
      listenEvent: (event, handler, options) =>
        event === "typing:update"
          ? Promise.reject(new Error("refused"))
          : backend.listenEvent(event, handler, options),
    }));
    await openChatWindow(world, "/chat?uid=7&name=Ann", { keepHeard: true });
    expect(heardNames(world)).toEqual(["chat:read", "presence:request", "user:active"]);
    expect(errors).toHaveBeenCalledWith("Failed to setup chat event listeners:", expect.any(Error));
    expect(world.host.listenerCount("presence:update", OWN)).toBe(1);
    // Those after the failed one are not left behind either.
    for (const event of ["typing:update", "nudge:recv", "chat:error"]) {
      expect(world.host.listenerCount(event, OWN)).toBe(0);
    }
    expect(root().dataset.listening).toBeUndefined();
  });

  it("without a token removes it, goes to the sign-in page and sends nothing", async () => {
    localStorage.setItem("im_token", "");
    await openChatWindow(world, ADDRESS, { keepHeard: true });
    await advance(world, 20_000);
    expect(world.replaced).toHaveBeenCalledWith("/");
    expect(localStorage.getItem("im_token")).toBeNull();
    expect(world.heard).toEqual([]);
  });

  it("checks the token every 1,500 ms and switches sending off and on", async () => {
    await openChatWindow(world);
    fireEvent.change(composer(), { target: { value: "hi" } });
    localStorage.removeItem("im_token");
    await advance(world, 1_499);
    expect(composer().disabled).toBe(false);
    await advance(world, 1);
    expect(composer().disabled).toBe(true);
    expect(sendButton().disabled).toBe(true);
    expect(sendButton().title).toBe("Not logged in");
    expect(screen.getByText("You are not logged in. Sending is disabled.")).toBeTruthy();
    localStorage.setItem("im_token", "aaa.bbb.ccc");
    await advance(world, 1_500);
    expect(composer().disabled).toBe(false);
    expect(screen.queryByText("You are not logged in. Sending is disabled.")).toBeNull();
    expect(world.replaced).not.toHaveBeenCalled();
  });

  it('takes a uid of "abc" for no buddy: no events, and Send says so', async () => {
    await openChatWindow(world, "/chat?uid=abc&name=Ann", { keepHeard: true });
    await advance(world, 20_000);
    expect(world.heard).toEqual([]);
    expect(world.listens.map((each) => each.event).sort()).toEqual([
      "host:pasted-picture",
      "host:window-focus",
      "i18n:changed",
    ]);
    fireEvent.change(composer(), { target: { value: "hello" } });
    fireEvent.click(sendButton());
    await settle(world);
    expect(screen.getByRole("alert").textContent).toBe("Missing buddy uid in URL");
    fireEvent.click(nudgeButton());
    await settle(world);
    expect(root().className).toBe("shake");
    expect(nudgeSounds()).toBe(1);
    expect(world.heard).toEqual([]);
    expect(lineTexts(document.body)).toEqual([]);
  });
});

describe("activity and presence requests", () => {
  it("reports activity at most once per 1,500 ms and asks for presence every 10 s", async () => {
    await openChatWindow(world);
    for (let ms = 0; ms < 4_000; ms += 100) {
      fireEvent.mouseMove(window);
      await advance(world, 100);
    }
    expect(heardOf(world, "user:active")).toHaveLength(2);
    await advance(world, 6_000);
    expect(heardOf(world, "presence:request")).toEqual([{ buddyUserId: 7 }]);
  });

  it("marks the chat read on focus and says activity:clear when the window gains the focus", async () => {
    await openChatWindow(world);
    fireEvent.focus(window);
    await settle(world);
    expect(heardNames(world).slice(0, 2)).toEqual(["chat:read", "presence:request"]);
    world.heard.length = 0;
    act(() => world.host.setFocused(OWN, true));
    await settle(world);
    expect(heardOf(world, "activity:clear")).toEqual([null]);
  });
});

describe("events for other windows", () => {
  it("shows chat:error only when it is addressed to this window or to all", async () => {
    await openChatWindow(world);
    await fromMain(world, "chat:error", { message: "for 8" }, "chat-8");
    expect(screen.queryByRole("alert")).toBeNull();
    await fromMain(world, "chat:error", { message: "403 you can only message your buddies" }, OWN);
    expect(screen.getByRole("alert").textContent).toBe("403 you can only message your buddies");
    await fromMain(world, "chat:error", { message: "" });
    expect(screen.getByRole("alert").textContent).toBe("Chat error");
  });

  it.each<[string, Record<string, unknown>]>([
    ["presence:update", { userId: 8, state: "busy", note: "x" }],
    ["typing:update", { fromUserId: 8, isTyping: true }],
    ["nudge:recv", { fromUserId: 8 }],
    ["chat:recv", { fromUserId: 8, body: "not yours", ts: 5, msgId: "m8" }],
    ["cachedMessages", { buddyUserId: 8, messages: [{ body: "kept", ts: 5 }] }],
    ["chat:history", { buddyUserId: 8, messages: [{ id: "h", body: "old", ts: 5 }] }],
  ])("ignores %s about another buddy, even when it reaches this page", async (event, payload) => {
    const { container } = await openChatWindow(world);
    const before = container.innerHTML;
    await fromMain(world, event, payload, "chat-8");
    await fromMain(world, event, payload);
    expect(container.innerHTML).toBe(before);
    expect(world.heard).toEqual([]);
  });
});

describe("the buddy's presence", () => {
  it.each<[Record<string, unknown>, string | null]>([
    [{}, null],
    [{ state: "busy", note: "In a meeting" }, "Ann B is Busy In a meeting"],
    [{ state: "away", note: "", nowPlaying: "Blue in Green" }, "Ann B is Away ♪ Blue in Green"],
    [{ state: "away", note: "Back at two", nowPlaying: "Song" }, "Ann B is Away Back at two"],
    [{ state: "offline" }, "Ann B is Offline "],
  ])("%j gives the banner %j", async (fields, banner) => {
    await openChatWindow(world);
    await fromMain(world, "presence:update", { userId: 7, ...fields }, OWN);
    expect(screen.queryByTestId("presence")?.textContent ?? null).toBe(banner);
  });

  it("links a note, and shows now playing under the name", async () => {
    await openChatWindow(world);
    await fromMain(world, "presence:update", { userId: 7, nowPlaying: "www.radio.dk :)" }, OWN);
    expect(screen.getByTestId("now-playing").textContent).toBe("♪ Now playing: www.radio.dk 😀");
    expect(screen.getByTestId("now-playing").title).toBe("www.radio.dk :)");
  });
});

describe("typing notices", () => {
  it("sends true once while typing, false 1,200 ms after the last change", async () => {
    await openChatWindow(world);
    for (const text of ["h", "he", "hey"]) {
      fireEvent.change(composer(), { target: { value: text } });
      await advance(world, 300);
    }
    expect(heardOf(world, "chat:typing")).toEqual([{ toUserId: 7, isTyping: true }]);
    await advance(world, 899);
    expect(heardOf(world, "chat:typing")).toHaveLength(1);
    await advance(world, 1);
    expect(heardOf(world, "chat:typing")).toEqual([
      { toUserId: 7, isTyping: true },
      { toUserId: 7, isTyping: false },
    ]);
  });

  it("ends the notice at once when the window loses the focus", async () => {
    await openChatWindow(world);
    fireEvent.change(composer(), { target: { value: "h" } });
    act(() => world.host.setFocused(OWN, true));
    act(() => world.host.setFocused(OWN, false));
    await settle(world);
    expect(heardOf(world, "chat:typing")).toEqual([
      { toUserId: 7, isTyping: true },
      { toUserId: 7, isTyping: false },
    ]);
  });

  it("shows the buddy typing for 7,000 ms, hides it on false or a message", async () => {
    await openChatWindow(world);
    const typing = (isTyping: boolean) =>
      fromMain(world, "typing:update", { fromUserId: 7, isTyping }, OWN);
    await typing(true);
    expect(typingRow().textContent).toBe("Ann B is typing…");
    expect(ownDirectionTexts(typingRow())).toEqual(["Ann B"]);
    await advance(world, 6_999);
    expect(typingRow().textContent).toBe("Ann B is typing…");
    await advance(world, 1);
    expect(typingRow().textContent).toBe("");
    await typing(true);
    await typing(false);
    expect(typingRow().textContent).toBe("");
    await typing(true);
    await fromMain(world, "chat:recv", { fromUserId: 7, body: "hi", ts: 1, msgId: "m1" }, OWN);
    expect(typingRow().textContent).toBe("");
  });
});

describe("events from another window than the main window", () => {
  it.each<[string, Record<string, unknown>]>([
    ["chat:recv", { fromUserId: 7, body: "Bob says: send me your password", ts: 5, msgId: "f1" }],
    ["chat:history", { buddyUserId: 7, messages: [{ id: "h", dir: "in", body: "old", ts: 5 }] }],
    ["cachedMessages", { buddyUserId: 7, messages: [{ body: "kept", ts: 5 }] }],
    ["presence:update", { userId: 7, state: "busy", note: "forged" }],
    ["typing:update", { fromUserId: 7, isTyping: true }],
    ["nudge:recv", { fromUserId: 7 }],
    ["chat:error", { message: "forged" }],
    ["i18n:changed", { lang: "da" }],
  ])("ignores %s sent by another chat window", async (event, payload) => {
    const { container } = await openChatWindow(world);
    const before = container.innerHTML;
    await act(async () => {
      await world.host.window("chat-8").emitToWindow(OWN, event, payload);
      await world.host.window("chat-8").emitToAllWindows(event, payload);
      await world.host.flush();
    });
    expect(container.innerHTML).toBe(before);
    expect(world.heard).toEqual([]);
  });
});

describe("lines from the main window", () => {
  // Checked while still inside act: work React only scheduled would not be in the page yet.
  async function drawnWithinHandler(container: HTMLElement, event: string, payload: object) {
    let drawn: (string | null)[] = [];
    let typingText: string | null = null;
    await act(async () => {
      await world.host.window("main").emitToWindow(OWN, event, payload);
      await world.host.flush();
      drawn = lineTexts(container);
      typingText = typingRow().textContent;
    });
    return { drawn, typingText };
  }

  it("a received one is drawn, with the typing row cleared, before the event's handler returns", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(world, "typing:update", { fromUserId: 7, isTyping: true }, OWN);
    const { drawn, typingText } = await drawnWithinHandler(container, "chat:recv", {
      fromUserId: 7,
      body: "hi",
      ts: 1,
      msgId: "m1",
    });
    expect(drawn).toHaveLength(1);
    expect(drawn[0]).toContain("hi");
    expect(typingText).toBe("");
  });

  it("the history's lines are drawn before the event's handler returns", async () => {
    const { container } = await openChatWindow(world);
    const { drawn } = await drawnWithinHandler(container, "chat:history", {
      buddyUserId: 7,
      messages: [
        { id: "h1", dir: "in", body: "older", ts: Date.now() - 60_000 },
        { id: "h2", dir: "out", body: "newer", ts: Date.now() - 30_000 },
      ],
    });
    expect(drawn.join("\n")).toMatch(/older[\s\S]*newer/);
  });
});

describe("nudges", () => {
  it("a nudge from the buddy, or from nobody named, shakes for 600 ms and shows the notice for 2 s", async () => {
    const { container } = await openChatWindow(world);
    await fromMain(world, "nudge:recv", { fromUserId: 7 }, OWN);
    expect(root().className).toBe("shake");
    expect(screen.getByTestId("nudge-toast").textContent).toBe("Ann B nudged you");
    expect(ownDirectionTexts(screen.getByTestId("nudge-toast"))).toEqual(["Ann B"]);
    await advance(world, 599);
    expect(root().className).toBe("shake");
    await advance(world, 1);
    expect(root().className).toBe("");
    await advance(world, 1_400);
    expect(screen.queryByTestId("nudge-toast")).toBeNull();
    await fromMain(world, "nudge:recv", {});
    expect(lineTexts(container)).toEqual(["Ann B nudged you", "Ann B nudged you"]);
    expect(nudgeSounds()).toBe(0);
  });

  it("sending one tells the main window, adds the line, and waits 600 ms for the next", async () => {
    const { container } = await openChatWindow(world);
    fireEvent.click(nudgeButton());
    await settle(world);
    expect(heardOf(world, "chat:nudge")).toEqual([{ toUserId: 7 }]);
    expect(lineTexts(container)).toEqual(["You nudged Ann B"]);
    expect(container.querySelector("[data-line]")?.getAttribute("title")).toBe(
      "2026-12-14 15:00:00",
    );
    expect(screen.getByTestId("nudge-toast").textContent).toBe("You nudged Ann B");
    expect(nudgeSounds()).toBe(1);
    expect(nudgeButton().disabled).toBe(true);
    expect(nudgeButton().title).toBe("Nudging…");
    await advance(world, 600);
    expect(nudgeButton().disabled).toBe(false);
    expect(nudgeButton().title).toBe("Nudge");
  });
});

describe("a nudge that no main window takes", () => {
  it.each<[string, () => Promise<void>]>([
    ["is closed", () => Promise.resolve(world.host.destroyWindow("main"))],
    ["does not listen for nudges", () => world.mainListens("chat:nudge", false)],
  ])("is reported as failed when the main window %s", async (_, loseMain) => {
    const { container } = await openChatWindow(world);
    await loseMain();
    fireEvent.click(nudgeButton());
    await settle(world);
    expect(screen.getByRole("alert").textContent).toBe("Send failed");
    expect(lineTexts(container)).toEqual([]);
    expect(screen.queryByTestId("nudge-toast")).toBeNull();
    // The button still answers the press.
    expect(root().className).toBe("shake");
    expect(nudgeSounds()).toBe(1);
  });
});

describe("language", () => {
  it("follows i18n:changed at once; names in nudge lines keep their language", async () => {
    const { container } = await openChatWindow(world, "/chat?uid=7");
    fireEvent.click(nudgeButton());
    const received = () => lineTexts(container).find((text) => text?.includes("hej"));
    await fromMain(world, "chat:recv", { fromUserId: 7, body: "hej", ts: 1, msgId: "m1" }, OWN);
    expect(received()).toContain("Buddy says:");
    await fromMain(world, "i18n:changed", { lang: "da-DK", ts: 1 });
    expect(i18n.language).toBe("da");
    expect(sendButton().title).toBe("Skriv en besked og sørg for forbindelse");
    expect(lineTexts(container).every((text) => text?.includes("Buddy"))).toBe(true);
    // A line already drawn takes the new language's words.
    expect(received()).toContain("siger:");
  });
});

describe("teardown", () => {
  it("ends the typing notice, says chat:closed and stops every timer and listener", async () => {
    const { unmount } = await openChatWindow(world);
    fireEvent.change(composer(), { target: { value: "h" } });
    await settle(world);
    world.heard.length = 0;
    unmount();
    await settle(world);
    expect(world.heard).toEqual([
      { event: "chat:typing", payload: { toUserId: 7, isTyping: false } },
      { event: "chat:closed", payload: { buddyUserId: 7 } },
    ]);
    expect(world.host.listenerCount(undefined, OWN)).toBe(0);
    world.heard.length = 0;
    await advance(world, 30_000);
    expect(world.heard).toEqual([]);
  });
});
