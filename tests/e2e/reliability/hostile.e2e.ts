import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { applyEmoticons } from "../../../ui/foundation/emoticons";
import { encodePng } from "../../service/png";
import type { Attachment } from "../../service/types";
import { handlesByLabel, invokeIn } from "../harness/bridge";
import { type Client, makeHome, startClient } from "../harness/client";
import { type Display, startDisplay } from "../harness/display";
import { type FakeBrowser, installFakeBrowser } from "../harness/fake-browser";
import { stopAll } from "../harness/processes";
import { type StandIn, startStandIn } from "../harness/service";
import { sleep, waitFor } from "../harness/wait";
import { inWindow } from "../harness/windows";
import { connectPeer, type Peer } from "./peer";
import { recordsOf, signInWithToken } from "./support";

// Peers whose names, IM IDs, notes, messages, file names and group names are made to run script,
// open links or take the page somewhere else. Every script writes a canary into the origin's
// storage (shared by all windows) and the window's title; no window may ever show either.
const CANARY = "nuvik-canary";
const fire = (where: string) =>
  `localStorage.setItem('${CANARY}','${where}');document.title='PWNED'`;
const RLO = "\u202E";
const LINK = "https://example.com/a?q=%3Cb%3E&x=1#top";
const HOSTILE = [
  `<img src=x onerror="${fire("img")}">`,
  `<script>${fire("script")}</script>`,
  `<svg onload="${fire("svg")}"></svg>`,
  `<iframe src="javascript:parent.${fire("iframe")}"></iframe>`,
  `<a href="javascript:${fire("anchor")}">press</a>`,
  `javascript:${fire("link")}`,
  "file:///etc/passwd",
  `data:text/html,<script>${fire("data")}</script>`,
  `${RLO}gnp.exe`,
  "{{name}} $t(chat.says) $& $'",
];
const ALL = HOSTILE.join(" ");
// 100,000 characters of markup.
const longText = (head: string) => {
  const unit = `<img src=x onerror="${fire("long")}">${RLO}`;
  return (head + unit.repeat(Math.ceil(100_000 / unit.length))).slice(0, 100_000);
};
const PICTURE = encodePng(3, 2, new Uint8Array(3 * 2 * 4).fill(90));

const ALICE = 1;

let service: StandIn;
let display: Display;
let client: Client;
let fakeBrowser: FakeBrowser;
const peers: Peer[] = [];
let mal = 0; // the markup name
let wide = 0; // the 100,000-character name
let sessionId = "";
const sentBodies: string[] = [];

const chatLabel = () => `chat-${mal}`;
const groupLabel = () => `group-${sessionId}`;

// What the page shows, as text, and every trace a script or a navigation would leave.
interface PageState {
  href: string;
  title: string;
  canary: string | null;
  handlers: string[];
  frames: number;
  text: string;
}

const pageState = (browser: WebdriverIO.Browser) =>
  browser.execute(
    (key: string): PageState => ({
      href: location.href,
      title: document.title,
      canary: localStorage.getItem(key),
      handlers: [...document.querySelectorAll("*")].flatMap((element) =>
        [...element.attributes]
          .filter((attribute) => /^on/i.test(attribute.name))
          .map((attribute) => `${element.tagName}.${attribute.name}`),
      ),
      frames: document.querySelectorAll("iframe, object, embed, frame").length,
      text: document.body.textContent ?? "",
    }),
    CANARY,
  );

async function uploadAs(userId: number): Promise<Attachment> {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(PICTURE)], { type: "image/png" }), "dot.png");
  const response = await fetch(`${service.url}/attachments`, {
    method: "POST",
    headers: { Authorization: `Bearer ${service.control.issueToken(userId)}` },
    body: form,
  });
  expect(response.status).toBe(200);
  return (await response.json()) as Attachment;
}

function deliver(body: string, attachments: Attachment[] = []): void {
  service.control.sendMessage({ fromUserId: mal, toUserId: ALICE, body, attachments });
  sentBodies.push(body);
}

beforeAll(async () => {
  service = await startStandIn({ waitForPortMs: 600_000 });
  display = await startDisplay();
  service.control.reset();
  mal = service.control.addUser({
    email: "mal@example.com",
    password: "password",
    displayName: `Mal1 ${ALL}`,
  }).userId;
  wide = service.control.addUser({
    email: "wide@example.com",
    password: "password",
    displayName: longText("Wide "),
  }).userId;
  for (const id of [mal, wide]) service.control.linkBuddies(ALICE, id);
  service.control.linkBuddies(mal, wide);
  service.control.setPresence(mal, { state: "online", note: ALL, nowPlaying: ALL });
  service.control.setPresence(wide, { state: "away", note: longText("note "), nowPlaying: "" });
  service.control.addBuddyRequest(
    service.control.addUser({
      email: "asker@example.com",
      password: "password",
      displayName: `Asker ${ALL}`,
    }).userId,
    ALICE,
  );
  // The buddy list as a hostile service would give it: IM IDs that are no IM IDs.
  const listed = await fetch(`${service.url}/buddies`, {
    headers: { Authorization: `Bearer ${service.control.issueToken(ALICE)}` },
  });
  const buddies = (await listed.json()) as { userId: number; imId: string }[];
  service.control.forceResponse({
    path: "/buddies",
    method: "GET",
    status: 200,
    body: buddies.map((buddy) => ({
      ...buddy,
      imId: buddy.userId === mal ? `${RLO}${ALL}` : longText(""),
    })),
  });

  const home = makeHome("hostile");
  fakeBrowser = installFakeBrowser(home);
  client = await startClient({ display, home });
  await signInWithToken(client, service, ALICE);
});

afterAll(async () => {
  for (const peer of peers) await peer.close();
  await client?.stop();
  await display?.stop();
  await service?.stop();
  await stopAll();
});

// A click as a user makes it, on a line scrolled into view first: a conversation draws a line
// out of view only once it comes near, so the driver's own scroll would find nothing to click.
async function clickInView(found: ReturnType<WebdriverIO.Browser["$"]>): Promise<void> {
  const element = await found;
  await element.scrollIntoView({ block: "center" });
  await element.waitForClickable();
  await element.click();
}

describe("texts of hostile peers in the main, chat and group windows", () => {
  it("lists the peers and a buddy request by their names and IM IDs as text", async () => {
    const main = await inWindow(client.browser, "main");
    await waitFor("both hostile buddies in the list", async () => {
      const { text } = await pageState(main);
      return text.includes(`Mal1 ${ALL}`) && text.includes(longText("Wide ")) ? true : undefined;
    });
    const pending = await main.$('button[aria-label="Pending requests"]');
    await pending.click();
    const dialog = await main.$('[role=dialog][aria-label="Pending requests"]');
    await dialog.waitForExist();
    const shown = await waitFor("the request in the dialog", async () => {
      const text = await main.execute(
        () => document.querySelector("[role=dialog]")?.textContent ?? "",
      );
      return text.includes("Accept") ? text : undefined;
    });
    expect(shown).toContain(`Asker ${ALL}`);
    await dialog.$("button=Close").click();
    await dialog.waitForExist({ reverse: true });
  });

  it("shows a chat's messages, names and file names as the peer wrote them", async () => {
    const main = await inWindow(client.browser, "main");
    const row = await main.$("button*=Mal1");
    await row.waitForClickable();
    await row.click();
    const chat = await inWindow(client.browser, chatLabel());
    await chat.$("main[data-listening=true]").waitForExist();

    for (const text of HOSTILE) deliver(text);
    deliver(`read ${LINK} now`);
    deliver(longText("Long "));
    const picture = await uploadAs(mal);
    deliver(ALL, [{ ...picture, filename: `${ALL}.png` }]);
    deliver("", [{ ...picture, mime: "application/pdf", filename: `${RLO}fdp.exe ${ALL}` }]);
    // Unread, in the main window only.
    service.control.sendMessage({ fromUserId: wide, toUserId: ALICE, body: longText("Unread ") });

    const bodies = await waitFor("every message in the chat", async () => {
      const shown = await chat.execute(() =>
        [...document.querySelectorAll("[data-testid=message-body]")].map(
          (body) => body.textContent ?? "",
        ),
      );
      return shown.length >= sentBodies.filter((body) => body !== "").length ? shown : undefined;
    });
    // Shown as text, with typed emoticons (":/" of "file:///") drawn as emoji.
    expect(bodies).toEqual(sentBodies.filter((body) => body !== "").map(applyEmoticons));
    const files = await waitFor("the picture", async () => {
      const found = await chat.execute(() =>
        [...document.querySelectorAll<HTMLImageElement>("img[data-attachment-id]")].map(
          (image) => ({ alt: image.alt, size: `${image.naturalWidth}x${image.naturalHeight}` }),
        ),
      );
      return found[0]?.size === "3x2" ? found : undefined;
    });
    expect(files).toEqual([{ alt: `${ALL}.png`, size: "3x2" }]);
    const { text } = await pageState(chat);
    expect(text).toContain(`${RLO}fdp.exe ${ALL}`);
    expect(text).toContain(`Mal1 ${ALL}`);
  });

  it("shows a group named by a 100,000-character name and its members' markup as text", async () => {
    const creator = await connectPeer(service, wide);
    const member = await connectPeer(service, mal);
    peers.push(creator, member);
    creator.send("CREATE_GROUP_SESSION", { inviteUserIds: [ALICE, mal] });
    sessionId = String((await creator.frame("GROUP_SESSION_CREATED")).data.sessionId);
    const group = await inWindow(client.browser, groupLabel());
    await group.$("main[data-listening=true]").waitForExist();
    member.send("JOIN_GROUP_SESSION", { sessionId });
    await member.frame("GROUP_SESSION_JOINED");
    const groupBodies = [...HOSTILE, longText("Group ").slice(0, 20_000), `see ${LINK}`];
    // One at a time: two sockets' frames have no order between them.
    for (const [index, body] of groupBodies.entries()) {
      (index % 2 === 0 ? creator : member).send("GROUP_MSG_SEND", {
        sessionId,
        body,
        clientMsgId: `c${index}`,
      });
      await waitFor(`the service to take group message ${index}`, () =>
        service.control.groups()[0]?.messages.length === index + 1 ? true : undefined,
      );
    }
    const shown = await waitFor("every group message", async () => {
      const found = await group.execute(() =>
        [...document.querySelectorAll("[data-line=message]")].map(
          (line) => line.lastElementChild?.textContent ?? "",
        ),
      );
      return found.length >= groupBodies.length ? found : undefined;
    });
    expect(shown).toEqual(groupBodies);
    expect(await group.$("h1").getText()).toContain("Wide <img src=x");
    const { text } = await pageState(group);
    expect(text).toContain(`Mal1 ${ALL}`);
  });

  it("opens an http(s) link unchanged in the browser and nothing for other schemes", async () => {
    const chat = await inWindow(client.browser, chatLabel());
    const page = await chat.getUrl();
    // Every drawn link is http(s).
    const targets = await chat.execute(() =>
      [...document.querySelectorAll(".chat-link, a")].map(
        (link) => link.getAttribute("data-url") ?? link.getAttribute("href") ?? "",
      ),
    );
    expect(targets.length).toBeGreaterThan(0);
    for (const target of targets) expect(target).toMatch(/^https?:\/\//);
    // A click on each text that only looks like a link.
    for (const look of ["javascript", "etc/passwd", "text/html", "press"]) {
      await clickInView(chat.$(`//*[@data-testid="message-body"][contains(., "${look}")]`));
    }
    // What a window could ask of the main window, and what a page could ask of the host.
    const others = HOSTILE.slice(5, 8);
    for (const url of others) {
      const sent = await invokeIn(chat, "event.emit_to", {
        label: "main",
        event: "open:url",
        payload: { url },
      });
      expect(sent.ok).toBe(true);
      expect((await invokeIn(chat, "open_url", { url })).ok).toBe(false);
    }
    const main = await inWindow(client.browser, "main");
    for (const url of others) expect((await invokeIn(main, "open_url", { url })).ok).toBe(false);
    await inWindow(client.browser, chatLabel());
    await clickInView(chat.$(`.chat-link[data-url="${LINK}"]`));
    await waitFor("the browser to start", () =>
      fakeBrowser.starts().length > 0 ? true : undefined,
    );
    // Time for anything else asked to arrive too.
    await sleep(2_000);
    expect(fakeBrowser.starts()).toEqual([[LINK]]);
    expect(await chat.getUrl()).toBe(page);
  });

  it("ran no script and navigated no window", async () => {
    const labels = [...(await handlesByLabel(client.browser)).keys()].sort();
    expect(labels).toEqual([chatLabel(), groupLabel(), "main"].sort());
    for (const label of labels) {
      const state = await pageState(await inWindow(client.browser, label));
      expect({
        label,
        canary: state.canary,
        handlers: state.handlers,
        frames: state.frames,
      }).toEqual({ label, canary: null, handlers: [], frames: 0 });
      expect(state.title).not.toContain("PWNED");
      expect(state.href.startsWith("nuvik://localhost/")).toBe(true);
    }
  });

  it("keeps every message in the history as it came", async () => {
    await client.stop();
    const kept = recordsOf(client.home, ALICE, mal).map((record) => record.body);
    expect(kept).toEqual(sentBodies);
  });
});
