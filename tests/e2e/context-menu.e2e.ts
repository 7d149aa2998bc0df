import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import { X11 } from "./harness/x11";

// A right-click in the program's windows offers what a desktop program offers: a text field its
// editing entries, selected text Copy, a link Copy Link, a picture Copy Image; never a browser's
// Back, Reload, Open in New Window, Download or Inspect Element. Where nothing is left, no menu
// opens. The clicks are real X button presses; the driver does not see native menus, so the test
// build writes each menu it shows to its output, and the test also looks for the menu's window.
const ALICE = 1;
const BOB = 2;
const BOB_NAME = "Bob Brown";
const CHAT_LABEL = `chat-${BOB}`;
const CHAT_TITLE = `Chat \u2013 ${BOB_NAME}`;
const MESSAGE = "see https://example.com/docs for the plan";

// Entries of a browser, and entries the host does not know.
const FOREIGN = [
  "back",
  "forward",
  "stop",
  "reload",
  "open-link",
  "open-link-in-new-window",
  "download-link",
  "open-image-in-new-window",
  "download-image",
  "copy-image-address",
  "inspect-element",
  "unknown",
];

const world = sharedServiceAndDisplay();
let client: Client;
const x11 = () => new X11(world.display.name);

const shownMenus = () =>
  [...client.output().matchAll(/^nuvik: context menu (\d+): (.*)$/gm)].map((match) => ({
    number: Number(match[1]),
    entries: match[2] ?? "",
  }));

// The client's menus on screen.
async function menuWindows(): Promise<string[]> {
  const found: string[] = [];
  for (const window of await x11().windowsOf(client.pid)) {
    const type = await x11()
      .property(window, "_NET_WM_WINDOW_TYPE")
      .catch(() => "");
    if (type.includes("_NET_WM_WINDOW_TYPE_POPUP_MENU")) found.push(window);
  }
  return found;
}

// What a right-click aims at: the element that `selector` finds, or a word of its text.
interface Target {
  selector: string;
  word?: string;
}

// Right-clicks the middle of the target in the window `label` and gives the entries of the menu
// shown, which it closes again.
async function rightClick(
  label: string,
  title: string,
  target: Target,
  // Keys pressed in the menu shown; Escape closes it unchosen.
  keys: string[] = ["Escape"],
): Promise<string[]> {
  const browser = await inWindow(client.browser, label);
  const centre = await browser.execute(({ selector, word }: Target) => {
    const element = document.querySelector(selector);
    if (!element) return undefined;
    element.scrollIntoView({ block: "center" });
    let box = element.getBoundingClientRect();
    if (word !== undefined) {
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.textContent?.indexOf(word) ?? -1;
        if (at < 0) continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + word.length);
        box = range.getBoundingClientRect();
        break;
      }
    }
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, target);
  const where = `${target.selector}${target.word ? ` "${target.word}"` : ""} in ${label}`;
  if (!centre) throw new Error(`nothing is ${where}`);
  // A search of the window tree fails now and then while a menu that just closed goes away.
  const xid = await waitFor(`the window titled ${title}`, async () =>
    (await x11().windowsOf(client.pid, title)).at(0),
  );
  await x11().command("xdotool", ["windowactivate", "--sync", xid]);
  const last = shownMenus().at(-1)?.number ?? 0;
  await x11().command("xdotool", [
    "mousemove",
    "--window",
    xid,
    String(centre.x),
    String(centre.y),
    "click",
    "3",
  ]);
  const menu = await waitFor(`the menu of ${where}`, () =>
    shownMenus().find((shown) => shown.number > last),
  );
  if (menu.entries === "none") {
    // A round trip through the program, after which a menu it opened would be on screen.
    await browser.execute(() => document.readyState);
    expect(await menuWindows()).toEqual([]);
    return [];
  }
  await waitFor("the menu on screen", async () =>
    (await menuWindows()).length > 0 ? true : undefined,
  );
  await x11().command("xdotool", ["key", ...keys]);
  await waitFor("the menu to close", async () =>
    (await menuWindows()).length === 0 ? true : undefined,
  );
  return menu.entries.split(" ");
}

describe("the context menu of the program's windows", () => {
  beforeAll(async () => {
    client = await startClient({ display: world.display, home: makeHome("menu-alice") });
    const main = await inWindow(client.browser, "main");
    await main.$("main[data-view]").waitForExist();
    const token = world.service.control.issueToken(ALICE);
    await main.execute((value: string) => localStorage.setItem("im_token", value), token);
    await main.url("nuvik://localhost/");
    const row = main.$(`button*=${BOB_NAME}`);
    await row.waitForClickable();
    await waitFor("alice's realtime connection", () =>
      world.service.control.sockets({ userId: ALICE }).length > 0 ? true : undefined,
    );
    await row.click();
    const chat = await inWindow(client.browser, CHAT_LABEL);
    await chat.$("main[data-listening=true]").waitForExist();
    world.service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: MESSAGE });
    await waitFor("bob's message in the chat", async () =>
      (await chat.execute(() => document.querySelector("[data-line]")?.textContent ?? "")).includes(
        "for the plan",
      )
        ? true
        : undefined,
    );
    // A link with an address and a picture, as a page may draw them.
    await chat.execute(() => {
      const link = document.createElement("a");
      link.id = "addressed-link";
      link.href = "https://example.com/addressed";
      link.textContent = "addressed link";
      link.style.cssText = "position:fixed;left:8px;bottom:8px;z-index:10;background:white";
      document.body.append(link);
    });
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("offers no entry of a browser anywhere, and no menu where nothing else is left", async () => {
    const main = { label: "main", title: "Nuvik" };
    const chat = { label: CHAT_LABEL, title: CHAT_TITLE };
    const cases = [
      { ...main, target: { selector: "[data-buddy-row]" }, menu: [] },
      { ...main, target: { selector: "[data-view=MainWindow] h3", word: "Buddy" }, menu: [] },
      { ...main, target: { selector: "img[alt=Avatar]" }, menu: ["copy-image"] },
      { ...chat, target: { selector: "[data-testid=message-body]", word: "plan" }, menu: [] },
      { ...chat, target: { selector: "[data-testid=conversation]" }, menu: [] },
      { ...chat, target: { selector: ".chat-link" }, menu: ["copy-link"] },
      { ...chat, target: { selector: "#addressed-link" }, menu: ["copy-link"] },
      { ...chat, target: { selector: "[data-testid=buddy-avatar] img" }, menu: ["copy-image"] },
    ];
    for (const c of cases) {
      const menu = await rightClick(c.label, c.title, c.target);
      expect({ ...c.target, menu }).toEqual({ ...c.target, menu: c.menu });
    }
  });

  it("keeps Copy for selected text", async () => {
    const chat = await inWindow(client.browser, CHAT_LABEL);
    await chat.execute(() => {
      const body = document.querySelector("[data-testid=message-body]");
      if (body) window.getSelection()?.selectAllChildren(body);
    });
    const target = { selector: "[data-testid=message-body]", word: "plan" };
    expect(await rightClick(CHAT_LABEL, CHAT_TITLE, target)).toEqual(["copy"]);
  });

  it("keeps the editing entries of the text fields", async () => {
    const chat = await inWindow(client.browser, CHAT_LABEL);
    await chat.$("textarea").setValue("a draft");
    const fields = [
      { label: CHAT_LABEL, title: CHAT_TITLE, selector: "textarea" },
      { label: "main", title: "Nuvik", selector: "input[type=search]" },
    ];
    for (const field of fields) {
      const menu = await rightClick(field.label, field.title, { selector: field.selector });
      expect(menu).toEqual(
        expect.arrayContaining(["cut", "copy", "paste", "delete", "select-all"]),
      );
      expect(menu.filter((entry) => FOREIGN.includes(entry))).toEqual([]);
    }
  });

  // Last: the menu leaves the keyboard focus on the link.
  it("copies a message's link with Copy Link", async () => {
    const target = { selector: ".chat-link" };
    expect(await rightClick(CHAT_LABEL, CHAT_TITLE, target, ["Down", "Return"])).toEqual([
      "copy-link",
    ]);
    const copied = await waitFor("the link on the clipboard", async () => {
      const text = await x11()
        .command("xclip", ["-o", "-selection", "clipboard"])
        .catch(() => "");
      return text === "" ? undefined : text;
    });
    expect(copied).toBe("https://example.com/docs");
    const chat = await inWindow(client.browser, CHAT_LABEL);
    expect(await chat.execute(() => location.pathname)).toBe("/chat");
  });
});
