import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { encodePng } from "../service/png";
import { handlesByLabel, invokeIn } from "./harness/bridge";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { type FakeBrowser, installFakeBrowser } from "./harness/fake-browser";
import { heardInMain, listenInMain } from "./harness/listener";
import { waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";

// Two clients chatting through the stand-in service: alice (A) and bob (B), each in the chat
// window that a click in the buddy list opens.
const USERS = {
  alice: { id: 1, name: "Alice Adams" },
  bob: { id: 2, name: "Bob Brown" },
} as const;
type UserName = keyof typeof USERS;
const other = (name: UserName): UserName => (name === "alice" ? "bob" : "alice");
const chatLabel = (name: UserName) => `chat-${USERS[other(name)].id}`;

// A 3 × 2 picture, so that a decoded image is told by its size.
const PICTURE = encodePng(3, 2, new Uint8Array(3 * 2 * 4).fill(200)).toString("base64");
const LINK = "https://example.com/docs?page=2";

const world = sharedServiceAndDisplay();
let fakeBrowser: FakeBrowser;
const homes = new Map<UserName, ClientHome>();
const clients = new Map<UserName, Client>();

const client = (name: UserName): Client => {
  const found = clients.get(name);
  if (!found) throw new Error(`no client for ${name}`);
  return found;
};

async function start(name: UserName): Promise<void> {
  const home = homes.get(name) ?? makeHome(`chat-${name}`);
  homes.set(name, home);
  clients.set(name, await startClient({ display: world.display, home }));
}

async function waitForConnection(name: UserName): Promise<void> {
  await waitFor(`${name}'s realtime connection`, () =>
    world.service.control.sockets({ userId: USERS[name].id }).length > 0 ? true : undefined,
  );
}

async function signIn(name: UserName): Promise<void> {
  const browser = await inWindow(client(name).browser, "main");
  const token = world.service.control.issueToken(USERS[name].id);
  await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await browser.url("nuvik://localhost/");
  await waitForConnection(name);
}

// A click on the buddy's row in the main window's buddy list opens the chat window.
async function openChat(name: UserName): Promise<WebdriverIO.Browser> {
  const main = await inWindow(client(name).browser, "main");
  const buddyName = USERS[other(name)].name;
  const row = await main.$(`button*=${buddyName}`);
  await row.waitForClickable();
  await row.click();
  const chat = await inWindow(client(name).browser, chatLabel(name));
  await chat.$("main[data-listening=true]").waitForExist();
  return chat;
}

const lines = (browser: WebdriverIO.Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-line]")].map((line) => line.textContent ?? ""),
  );

async function waitForLine(name: UserName, text: string): Promise<string[]> {
  const browser = await inWindow(client(name).browser, chatLabel(name));
  return waitFor(`${name}'s chat to show "${text}"`, async () => {
    const shown = await lines(browser);
    return shown.some((line) => line.includes(text)) ? shown : undefined;
  });
}

// True when the conversation is scrolled to its end and its last line is inside the box.
async function newestLineInView(browser: WebdriverIO.Browser): Promise<true | undefined> {
  const inView = await browser.execute(() => {
    const box = document.querySelector<HTMLElement>("[data-testid=conversation]");
    const last = box ? [...box.querySelectorAll("[data-line]")].at(-1) : undefined;
    if (!box || !last) return false;
    const atEnd = box.scrollHeight - box.scrollTop - box.clientHeight <= 1;
    const line = last.getBoundingClientRect();
    const frame = box.getBoundingClientRect();
    return atEnd && line.top >= frame.top && line.bottom <= frame.bottom;
  });
  return inView ? true : undefined;
}

// Types into the composer one character at a time, as input events. (The driver's key synthesis
// on this display drops the shift level: ":D" would arrive as ";d".)
async function typeIn(browser: WebdriverIO.Browser, text: string): Promise<void> {
  await browser.executeAsync((typed: string, done: () => void) => {
    const area = document.querySelector("textarea");
    if (!area) throw new Error("no composer");
    const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
    area.focus();
    let index = 0;
    const next = () => {
      if (index === typed.length) {
        done();
        return;
      }
      index += 1;
      setValue?.call(area, area.value + typed.charAt(index - 1));
      area.dispatchEvent(new Event("input", { bubbles: true }));
      setTimeout(next, 30);
    };
    next();
  }, text);
}

const typingRow = (browser: WebdriverIO.Browser) =>
  browser.execute(() => document.querySelector("[data-testid=typing-row]")?.textContent ?? "");

// The shown pictures of the conversation: their source and decoded size.
const pictures = (browser: WebdriverIO.Browser) =>
  browser.execute(() =>
    [...document.querySelectorAll<HTMLImageElement>("img[data-attachment-id]")].map((image) => ({
      src: image.getAttribute("src") ?? "",
      size: `${image.naturalWidth}x${image.naturalHeight}`,
      alt: image.alt,
    })),
  );

// One client; the main window stays on the sign-in screen and the test plays its part.
describe("the chat window with the test in the main window's place", () => {
  let single: Client;
  let browser: WebdriverIO.Browser;
  const label = "chat-2";

  async function forward(event: string, payload: Record<string, unknown>, to = label) {
    await inWindow(browser, "main");
    const sent = await invokeIn(browser, "event.emit_to", { label: to, event, payload });
    expect(sent.ok).toBe(true);
    await inWindow(browser, label);
  }

  const heardNow = async () => {
    await inWindow(browser, "main");
    const heard = await heardInMain(browser);
    await inWindow(browser, label);
    return heard;
  };

  beforeAll(async () => {
    single = await startClient({ display: world.display, home: makeHome("chat-single") });
    browser = single.browser;
    await browser.$("main[data-view=LoginScreen]").waitForExist();
    await listenInMain(browser, [
      "chat:read",
      "presence:request",
      "requestCachedMessages",
      "requestChatHistory",
      "chat:typing",
      "open:url",
    ]);
    // Stored without a reload: the main window stays on the sign-in screen, and nothing in it
    // takes messages until a test listens for them.
    const token = world.service.control.issueToken(USERS.alice.id);
    await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
    const created = await invokeIn(browser, "window.create", {
      label,
      title: `Chat \u2013 ${USERS.bob.name}`,
      url: "/chat?buddy=234%20567%20891&name=Bob%20Brown&uid=2&myName=Alice%20Adams",
      width: 420,
      height: 520,
      resizable: true,
    });
    expect(created.ok).toBe(true);
    await inWindow(browser, label);
    await browser.$("main[data-listening=true]").waitForExist();
  });

  afterAll(async () => {
    await single?.stop();
  });

  it("asks for the kept messages, the history and the presence once listening", async () => {
    const heard = await waitFor("the three requests", async () => {
      const found = await heardNow();
      return found.some((each) => each.event === "requestChatHistory") ? found : undefined;
    });
    const names = heard.map((each) => each.event);
    expect(names.indexOf("chat:read")).toBeLessThan(names.indexOf("requestCachedMessages"));
    expect(names.indexOf("requestCachedMessages")).toBeLessThan(
      names.indexOf("requestChatHistory"),
    );
    expect(heard).toContainEqual({
      event: "requestChatHistory",
      payload: { buddyUserId: 2, limit: 250 },
    });
    expect(heard).toContainEqual({ event: "requestCachedMessages", payload: { buddyUserId: 2 } });
  });

  it("shows what the main window forwards, as text", async () => {
    const ts = Date.now();
    await forward("chat:recv", {
      fromUserId: 2,
      body: `<b>bold</b> and ${LINK}.`,
      ts,
      msgId: "m1",
      attachments: [],
    });
    await forward("typing:update", { fromUserId: 2, isTyping: true });
    const shown = await waitFor("the forwarded message", async () => {
      const found = await lines(browser);
      return found.length === 1 ? found : undefined;
    });
    expect(shown[0]).toContain(`<b>bold</b> and ${LINK}.`);
    expect(await browser.$$("[data-line] b").length).toBe(0);
    expect(await typingRow(browser)).toBe(`${USERS.bob.name} is typing…`);
    await forward("chat:error", { message: "for another window" }, "chat-3");
    await forward("chat:error", { message: "403 you can only message your buddies" });
    await browser.$("[role=alert]").waitForExist();
    expect(await browser.$("[role=alert]").getText()).toBe("403 you can only message your buddies");
  });

  it("shows a picture at its own size up to the box's width, never blown up", async () => {
    const token = world.service.control.issueToken(USERS.alice.id);
    const upload = async (width: number, height: number) => {
      const data = new FormData();
      const bytes = encodePng(width, height, new Uint8Array(width * height * 4).fill(150));
      data.append("file", new Blob([new Uint8Array(bytes)], { type: "image/png" }), `${width}.png`);
      const answer = await fetch(`${world.service.url}/attachments`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}` },
        body: data,
      });
      return (await answer.json()) as Record<string, unknown>;
    };
    const attachments = [await upload(200, 120), await upload(900, 300)];
    await forward("chat:recv", {
      fromUserId: 2,
      body: "",
      ts: Date.now(),
      msgId: "pics",
      attachments,
    });
    const shown = await waitFor("both pictures drawn", async () => {
      const found = await browser.execute(() =>
        [...document.querySelectorAll<HTMLImageElement>("img[data-attachment-id]")]
          .filter((image) => image.complete && image.naturalWidth > 0)
          .map((image) => {
            const box = image.getBoundingClientRect();
            const column = image.parentElement?.clientWidth ?? 0;
            // The picture without its frame, and with it.
            const picture = { width: image.clientWidth, height: image.clientHeight };
            return { picture, width: box.width, column };
          }),
      );
      return found.length === 2 ? found : undefined;
    });
    const [small, large] = shown;
    expect(small?.picture).toEqual({ width: 200, height: 120 });
    expect(large?.width).toBe(Math.min(420, large?.column ?? 0));
    const scaled = large?.picture ?? { width: 0, height: 0 };
    expect(scaled.height).toBeCloseTo((scaled.width * 300) / 900, 0);
  });

  it("fits the emoticon picker's eight columns inside the window", async () => {
    await browser.$("button[aria-label='Insert emoticon']").click();
    const picker = await browser.execute(() => {
      const panel = document.querySelector("[data-testid=emoticon-picker]");
      if (!panel) return undefined;
      const box = panel.getBoundingClientRect();
      const lefts = [...panel.querySelectorAll("button")].map((entry) =>
        Math.round(entry.getBoundingClientRect().left),
      );
      const rights = [...panel.querySelectorAll("button")].map((entry) =>
        Math.round(entry.getBoundingClientRect().right),
      );
      return {
        left: box.left,
        right: box.right,
        windowWidth: document.documentElement.clientWidth,
        columns: new Set(lefts).size,
        rightmost: Math.max(...rights),
      };
    });
    await browser.keys("Escape");
    expect(picker).toBeDefined();
    expect(picker?.columns).toBe(8);
    expect(picker?.left).toBeGreaterThanOrEqual(0);
    expect(picker?.right).toBeLessThanOrEqual(picker?.windowWidth ?? 0);
    expect(picker?.rightmost).toBeLessThanOrEqual(picker?.right ?? 0);
    expect(await browser.$("[data-testid=emoticon-picker]").isExisting()).toBe(false);
  });

  it("selects nothing with Ctrl+A outside a text field, and the field's text inside it", async () => {
    await browser.$("[data-testid=conversation]").click();
    await browser.keys(["Control", "a"]);
    await browser.keys("Control");
    expect(await browser.execute(() => window.getSelection()?.toString() ?? "")).toBe("");

    const area = await browser.$("textarea");
    await typeIn(browser, "all of it");
    await area.click();
    await browser.keys(["Control", "a"]);
    await browser.keys("Control");
    expect(
      await browser.execute(() => {
        const field = document.querySelector("textarea");
        return field ? field.value.slice(field.selectionStart, field.selectionEnd) : "";
      }),
    ).toBe("all of it");
    await area.clearValue();
  });

  it("hands a clicked link to the main window, also a middle click, and stays on the page", async () => {
    const page = await browser.getUrl();
    const link = await browser.$(".chat-link");
    await link.click();
    await browser
      .action("pointer")
      .move({ origin: link })
      .down({ button: 1 })
      .up({ button: 1 })
      .perform();
    const opened = await waitFor("two open:url", async () => {
      const found = (await heardNow()).filter((each) => each.event === "open:url");
      return found.length === 2 ? found : undefined;
    });
    expect(opened.map((each) => each.payload)).toEqual([{ url: LINK }, { url: LINK }]);
    expect(await browser.getUrl()).toBe(page);
    expect((await handlesByLabel(browser)).size).toBe(2);
  });

  it("says a send failed and keeps the text while nothing in the main window takes it", async () => {
    const linesBefore = (await lines(browser)).length;
    await typeIn(browser, "anyone here");
    await browser.keys("Enter");
    const alert = await waitFor("the error line", async () => {
      const text = await browser.$("[role=alert]").getText();
      return text === "Send failed" ? text : undefined;
    });
    expect(alert).toBe("Send failed");
    expect(await browser.$("textarea").getValue()).toBe("anyone here");
    expect(await lines(browser)).toHaveLength(linesBefore);
    await browser.execute(() => {
      const area = document.querySelector("textarea");
      const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value")?.set;
      setValue?.call(area, "");
      area?.dispatchEvent(new Event("input", { bubbles: true }));
    });
  });

  it("sends on Enter, with the typing notice before and after", async () => {
    await inWindow(browser, "main");
    await listenInMain(browser, ["chat:send"], { keepHeard: true });
    await inWindow(browser, label);
    await typeIn(browser, "  hi there :D ");
    await browser.keys("Enter");
    const heard = await waitFor("the send and the end of typing", async () => {
      const found = await heardNow();
      const typing = found.filter((each) => each.event === "chat:typing");
      return found.some((each) => each.event === "chat:send") && typing.length >= 2
        ? found
        : undefined;
    });
    expect(heard.find((each) => each.event === "chat:send")?.payload).toEqual({
      toUserId: 2,
      body: "hi there 😄",
      clientMsgId: expect.any(String),
      attachments: [],
    });
    const typing = heard.filter((each) => each.event === "chat:typing").map((each) => each.payload);
    expect(typing[0]).toEqual({ toUserId: 2, isTyping: true });
    expect(typing.at(-1)).toEqual({ toUserId: 2, isTyping: false });
    expect(await browser.$("textarea").getValue()).toBe("");
    expect((await lines(browser)).at(-1)).toContain("Alice Adams says:");
  });

  it("keeps what is typed right after Enter while the message is handed over", async () => {
    // The main window's page takes the messages (so that each send succeeds).
    await inWindow(browser, "main");
    await listenInMain(browser, ["chat:send"], { keepHeard: true });
    await inWindow(browser, label);
    const area = await browser.$("textarea");
    await typeIn(browser, "round 0");
    await area.click();
    // Each Enter is followed at once by the next round's key presses; once the sent line shows,
    // the next round is what the composer holds.
    const rounds = 8;
    for (let round = 1; round <= rounds; round += 1) {
      await browser.keys(["Enter", ..."round ", String(round)]);
      await waitFor(`the line "round ${round - 1}"`, async () =>
        (await lines(browser)).some((line) => line.endsWith(`round ${round - 1}`))
          ? true
          : undefined,
      );
      expect(await area.getValue()).toBe(`round ${round}`);
    }
  });
});

// The whole way, through the main window's event bridge and the service.
describe("one-to-one chats between two clients", () => {
  beforeAll(async () => {
    world.service.control.reset();
    const aliceHome = makeHome("chat-alice");
    homes.set("alice", aliceHome);
    fakeBrowser = installFakeBrowser(aliceHome);
    for (const name of ["alice", "bob"] as const) await start(name);
    for (const name of ["alice", "bob"] as const) await signIn(name);
  });

  afterAll(async () => {
    for (const started of clients.values()) await started.stop();
  });

  it("opens a chat window from the buddy list, on each side", async () => {
    for (const name of ["alice", "bob"] as const) {
      const chat = await openChat(name);
      expect(await chat.$("header").getText()).toContain(USERS[other(name)].name);
    }
  });

  it("shows the buddy typing, and then no longer", async () => {
    const alice = await inWindow(client("alice").browser, chatLabel("alice"));
    await typeIn(alice, "Hello Bob :)");
    const bob = await inWindow(client("bob").browser, chatLabel("bob"));
    await waitFor("bob to see alice typing", async () =>
      (await typingRow(bob)) === `${USERS.alice.name} is typing…` ? true : undefined,
    );
    await waitFor("the typing row to clear", async () =>
      (await typingRow(bob)) === "" ? true : undefined,
    );
  });

  it("brings a text with an emoticon and a PNG to the buddy, the picture from the service", async () => {
    const alice = await inWindow(client("alice").browser, chatLabel("alice"));
    expect(await alice.$("textarea").getValue()).toBe("Hello Bob 😀");
    // The page's own file chooser cannot be driven, so the chosen file is handed to its input.
    await alice.execute((base64: string) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const chosen = new DataTransfer();
      chosen.items.add(new File([bytes], "dot.png", { type: "image/png" }));
      const input = document.querySelector<HTMLInputElement>("input[type=file]");
      if (!input) throw new Error("no file input");
      input.files = chosen.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
    }, PICTURE);
    await alice.$('[data-testid=image-chip] [title="dot.png"]').waitForExist();
    await alice.$("button=Send").click();

    await waitForLine("alice", "Hello Bob 😀");
    const shown = await waitForLine("bob", "Hello Bob 😀");
    expect(shown.filter((line) => line.includes("Hello Bob 😀"))).toHaveLength(1);
    expect(shown.find((line) => line.includes("Hello Bob"))).toContain(`${USERS.alice.name} says:`);
    const bob = await inWindow(client("bob").browser, chatLabel("bob"));
    const [picture] = await waitFor("bob's picture", async () => {
      const found = await pictures(bob);
      return found.length === 1 && found[0]?.size === "3x2" ? found : undefined;
    });
    expect(picture?.src).toMatch(/^blob:/);
    expect(picture?.alt).toBe("dot.png");
    const [stored] = world.service.control.messages({ userId: USERS.bob.id });
    expect(stored).toMatchObject({ body: "Hello Bob 😀" });
  });

  it("shakes the nudged window and shows the nudge on both sides", async () => {
    const alice = await inWindow(client("alice").browser, chatLabel("alice"));
    // Records every change of the root's class, however short.
    await alice.execute(() => {
      const page = window as unknown as { __classes: string[] };
      page.__classes = [];
      const root = document.querySelector("main");
      if (!root) throw new Error("no root");
      new MutationObserver(() => page.__classes.push(root.className)).observe(root, {
        attributes: true,
        attributeFilter: ["class"],
      });
    });
    const bob = await inWindow(client("bob").browser, chatLabel("bob"));
    await bob.$("button[aria-label=Nudge]").click();
    await waitForLine("bob", `You nudged ${USERS.alice.name}`);
    await waitForLine("alice", `${USERS.bob.name} nudged you`);
    const shaken = await inWindow(client("alice").browser, chatLabel("alice"));
    const classes = await waitFor("the shake to end", async () => {
      const seen = await shaken.execute(
        () => (window as unknown as { __classes: string[] }).__classes,
      );
      return seen.length >= 2 ? seen : undefined;
    });
    expect(classes).toEqual(["shake", ""]);
  });

  it("opens a link in the default browser and stays on the page", async () => {
    const alice = await inWindow(client("alice").browser, chatLabel("alice"));
    await typeIn(alice, `docs at ${LINK}.`);
    await alice.keys("Enter");
    const link = await alice.$(".chat-link");
    await link.waitForExist();
    // A slow machine may still be bringing the new line into view.
    await link.waitForClickable();
    const page = await alice.getUrl();
    await link.click();
    await waitFor("the fake browser to start", () =>
      fakeBrowser.starts().length > 0 ? true : undefined,
    );
    expect(fakeBrowser.starts()).toEqual([[LINK]]);
    expect(await alice.getUrl()).toBe(page);
    expect(await alice.$("main").getAttribute("data-view")).toBe("ChatWindow");
    await waitForLine("bob", `docs at ${LINK}.`);
  });

  it("shows the conversation again from history after both clients restart", async () => {
    for (const name of ["alice", "bob"] as const) {
      await client(name).stop();
      clients.delete(name);
    }
    for (const name of ["alice", "bob"] as const) {
      await start(name);
      await waitForConnection(name);
    }
    for (const name of ["alice", "bob"] as const) {
      await openChat(name);
      await waitForLine(name, "Hello Bob 😀");
      const shown = await waitForLine(name, `docs at ${LINK}.`);
      expect(shown.filter((line) => line.includes("Hello Bob 😀"))).toHaveLength(1);
    }
    const bob = await inWindow(client("bob").browser, chatLabel("bob"));
    await waitFor("bob's picture from history", async () => {
      const found = await pictures(bob);
      return found.length === 1 && found[0]?.size === "3x2" ? true : undefined;
    });
  });

  it("opens a long conversation at its newest line, and keeps a new line in view", async () => {
    // Some lines wrap: the lines out of view have no exact height until they are drawn.
    const wrapping = "and a few more words that wrap this line ";
    for (let i = 0; i < 300; i += 1) {
      const [from, to] = i % 2 === 0 ? [USERS.alice, USERS.bob] : [USERS.bob, USERS.alice];
      world.service.control.sendMessage({
        fromUserId: from.id,
        toUserId: to.id,
        body: `older line ${i} ${wrapping.repeat(i % 4)}`.trim(),
        acknowledged: true,
      });
    }
    await (await inWindow(client("bob").browser, chatLabel("bob"))).closeWindow();
    const bob = await openChat("bob");
    await waitForLine("bob", "older line 299");
    await waitFor("the newest history line at the bottom", () => newestLineInView(bob));
    world.service.control.sendMessage({
      fromUserId: USERS.alice.id,
      toUserId: USERS.bob.id,
      body: "the newest of all",
    });
    await waitForLine("bob", "the newest of all");
    await waitFor("the new line at the bottom", () => newestLineInView(bob));
  });
});
