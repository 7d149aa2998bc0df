import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { handlesByLabel, invokeIn } from "./harness/bridge";
import { type Client, makeHome, startClient } from "./harness/client";
import { type Display, startDisplay } from "./harness/display";
import { heardInMain, listenInMain } from "./harness/listener";
import { stopAll } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { sleep, waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import { X11 } from "./harness/x11";

// The group windows in the real program: first one client's, with the test in the main window's
// place; then three clients in one group chat through the stand-in service.
const USERS = {
  alice: { id: 1, name: "Alice Adams" },
  bob: { id: 2, name: "Bob Brown" },
  carol: { id: 3, name: "Carol Clark" },
} as const;
type UserName = keyof typeof USERS;
const NAMES = Object.keys(USERS) as UserName[];

let service: StandIn;

beforeAll(async () => {
  service = await startStandIn({ waitForPortMs: 600_000 });
});

afterAll(async () => {
  await stopAll();
  await service?.stop();
});

// Clicks a button in a moment, so that a window closing on the click does not fail the command.
async function clickSoon(browser: WebdriverIO.Browser, text: string): Promise<void> {
  await browser.execute((label: string) => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent === label);
    if (!button) throw new Error(`no button ${label}`);
    setTimeout(() => button.click(), 50);
  }, text);
}

async function storeToken(browser: WebdriverIO.Browser, userId: number): Promise<void> {
  const token = service.control.issueToken(userId);
  await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await browser.url("nuvik://localhost/");
}

// One client; the test plays the main window's part through the window events.
describe("the group windows of one client", () => {
  let display: Display;
  let client: Client;
  let browser: WebdriverIO.Browser;

  const labels = async () => [...(await handlesByLabel(browser)).keys()].sort();

  beforeAll(async () => {
    display = await startDisplay();
    client = await startClient({ display, home: makeHome("picker") });
    browser = client.browser;
    await storeToken(browser, USERS.alice.id);
  });

  afterAll(async () => {
    await client?.stop();
    await display?.stop();
  });

  it("lists the buddies from the service, emits the choice once and closes itself", async () => {
    await inWindow(browser, "main");
    await listenInMain(browser, ["start-group-chat"]);
    const created = await invokeIn(browser, "window.create", {
      label: "start-group-chat",
      title: "Start Group Chat",
      url: "/start-group-chat",
      width: 450,
      height: 600,
      resizable: true,
    });
    expect(created.ok).toBe(true);
    await inWindow(browser, "start-group-chat");
    for (const user of [USERS.carol, USERS.bob]) {
      const box = await browser.$(`label[data-user-id="${user.id}"] input[type=checkbox]`);
      await box.waitForExist();
      await box.click();
    }
    expect(await browser.$("[role=status]").getText()).toBe("2 buddies selected");
    await browser.execute(() => {
      const create = [...document.querySelectorAll("button")].find(
        (button) => button.textContent === "Create",
      );
      create?.click();
      create?.click();
    });
    await waitFor("the picker to close", async () =>
      (await labels()).includes("start-group-chat") ? undefined : true,
    );
    await inWindow(browser, "main");
    await sleep(500);
    expect(await heardInMain(browser)).toEqual([
      { event: "start-group-chat", payload: { selectedUserIds: [USERS.carol.id, USERS.bob.id] } },
    ]);
  });

  it("shows what the main window forwards, sends and leaves, closing only itself", async () => {
    await inWindow(browser, "main");
    await listenInMain(browser, ["group:send", "group:leave"]);
    const name = "Probe <b>group</b>";
    const created = await invokeIn(browser, "window.create", {
      label: "group-probe1",
      title: `Group \u2013 ${name}`,
      url: `/group-chat?sessionId=probe1&name=${encodeURIComponent(name)}`,
      width: 480,
      height: 600,
      resizable: true,
    });
    expect(created.ok).toBe(true);
    await inWindow(browser, "group-probe1");
    await browser.$("main[data-listening=true]").waitForExist();
    expect(await browser.$("h1").getText()).toBe(name);

    await inWindow(browser, "main");
    const ts = Date.now();
    const forward = async (
      event: string,
      payload: Record<string, unknown>,
      label = "group-probe1",
    ) =>
      expect((await invokeIn(browser, "event.emit_to", { label, event, payload })).ok).toBe(true);
    const line = { sessionId: "probe1", fromUserId: 2, fromName: "Bob Brown" };
    await forward("group:message", { ...line, msgId: "m2", body: "second", ts: ts + 2_000 });
    await forward("group:participant-joined", {
      sessionId: "probe1",
      userId: 3,
      name: "Carol",
      ts,
    });
    await forward("group:message", { ...line, msgId: "m1", body: "<i>first</i>", ts: ts + 1_000 });
    await forward("group:message", { ...line, msgId: "m1", body: "<i>first</i>", ts: ts + 1_000 });
    await forward("group:message", { ...line, sessionId: "other", msgId: "m9", body: "x", ts });
    await forward("group:participant-left", {
      sessionId: "probe1",
      userId: 3,
      name: "Carol",
      reason: "disconnected",
      ts: ts + 3_000,
    });

    await inWindow(browser, "group-probe1");
    const shown = () =>
      browser.execute(() =>
        [...document.querySelectorAll("[data-line]")].map((line) =>
          line.getAttribute("data-line") === "message"
            ? (line.lastElementChild?.textContent ?? "")
            : (line.textContent ?? ""),
        ),
      );
    await waitFor("the forwarded lines", async () =>
      (await shown()).length === 4 ? true : undefined,
    );
    expect(await shown()).toEqual([
      "Carol joined the chat",
      "<i>first</i>",
      "second",
      "Carol left the chat (disconnected)",
    ]);
    expect(await browser.$("[data-part=participants]").getText()).toBe("In chat: ...");

    await browser.$("textarea").setValue("  hello  ");
    await browser.keys("Enter");
    await waitFor("the draft to clear", async () =>
      (await browser.$("textarea").getValue()) === "" ? true : undefined,
    );
    await clickSoon(browser, "Leave");
    await waitFor("the group window to close", async () =>
      (await labels()).includes("group-probe1") ? undefined : true,
    );
    // Only the probe window went; the session the first test created keeps its window.
    expect((await labels()).filter((label) => !label.startsWith("group-grp"))).toEqual(["main"]);
    await inWindow(browser, "main");
    await sleep(300);
    const heard = await heardInMain(browser);
    expect(heard).toEqual([
      {
        event: "group:send",
        payload: { sessionId: "probe1", body: "hello", clientMsgId: expect.any(String) },
      },
      { event: "group:leave", payload: { sessionId: "probe1" } },
    ]);
  });
});

// The whole way, through the main window's event bridge and the service.
describe("group chats between three clients", () => {
  let display: Display;
  let x11: X11;
  const clients = new Map<UserName, Client>();
  let sessionId = "";

  const client = (name: UserName): Client => {
    const found = clients.get(name);
    if (!found) throw new Error(`no client for ${name}`);
    return found;
  };

  async function signIn(name: UserName): Promise<void> {
    await storeToken(client(name).browser, USERS[name].id);
    await waitFor(`${name}'s realtime connection`, () =>
      service.control.sockets({ userId: USERS[name].id }).length > 0 ? true : undefined,
    );
  }

  const groupLabel = () => `group-${sessionId}`;

  // The texts of the lines that a group window shows, in order.
  async function groupLines(name: UserName, kind: "message" | "participant"): Promise<string[]> {
    const browser = await inWindow(client(name).browser, groupLabel());
    return browser.execute(
      (selector: string) =>
        [...document.querySelectorAll(selector)].map((line) => line.textContent ?? ""),
      `[data-line=${kind}]`,
    );
  }

  async function bodies(name: UserName): Promise<string[]> {
    const browser = await inWindow(client(name).browser, groupLabel());
    return browser.execute(() =>
      [...document.querySelectorAll("[data-line=message]")].map(
        (line) => line.lastElementChild?.textContent ?? "",
      ),
    );
  }

  beforeAll(async () => {
    // Nothing of the first block's sessions carries over.
    service.control.reset();
    display = await startDisplay();
    x11 = new X11(display.name);
    for (const name of NAMES) {
      clients.set(name, await startClient({ display, home: makeHome(name) }));
    }
    for (const name of NAMES) await signIn(name);
  });

  afterAll(async () => {
    for (const started of clients.values()) await started.stop();
    await display?.stop();
  });

  it("starts one group chat from the picker, even for two clicks in one moment", async () => {
    const main = await inWindow(client("alice").browser, "main");
    const open = await main.$('button[aria-label="Start group chat"]');
    await open.waitForClickable();
    await open.click();

    const picker = await inWindow(client("alice").browser, "start-group-chat");
    for (const user of [USERS.bob, USERS.carol]) {
      const box = await picker.$(`label[data-user-id="${user.id}"] input[type=checkbox]`);
      await box.waitForExist();
      await box.click();
    }
    expect(await picker.$("[role=status]").getText()).toBe("2 buddies selected");

    // Both clicks run in one turn of the page, before it can redraw.
    await picker.execute(() => {
      const create = [...document.querySelectorAll("button")].find(
        (button) => button.textContent === "Create",
      );
      create?.click();
      create?.click();
    });

    const [group] = await waitFor("the group session", () => {
      const groups = service.control.groups();
      return groups.length > 0 ? groups : undefined;
    });
    sessionId = group?.sessionId ?? "";
    await sleep(1_500);
    const creates = service.control.frames({
      userId: USERS.alice.id,
      dir: "fromClient",
      type: "CREATE_GROUP_SESSION",
    });
    expect(creates.map((frame) => JSON.parse(frame.text))).toEqual([
      { type: "CREATE_GROUP_SESSION", data: { inviteUserIds: [USERS.bob.id, USERS.carol.id] } },
    ]);
    expect(service.control.groups()).toHaveLength(1);
    await waitFor("the picker to close", async () =>
      (await handlesByLabel(client("alice").browser)).has("start-group-chat") ? undefined : true,
    );
  });

  it("opens the group window of every member, titled Group – and the group's name", async () => {
    for (const name of NAMES) {
      const browser = await inWindow(client(name).browser, groupLabel());
      await browser.$("main[data-listening=true]").waitForExist();
      const heading = await browser.$("h1").getText();
      expect(heading).not.toBe("");
      const title = `Group \u2013 ${heading}`;
      const windows = await waitFor(`${name}'s window titled ${title}`, async () => {
        const found = await x11.windowsOf(client(name).pid, title);
        return found.length === 1 ? found : undefined;
      });
      expect(windows).toHaveLength(1);
    }
    expect(
      await inWindow(client("alice").browser, groupLabel()).then((b) => b.$("h1").getText()),
    ).toBe("Group Chat");
    // An invitee's window is named after the members there when it joined: Carol may be first.
    expect([USERS.alice.name, `${USERS.alice.name}, ${USERS.carol.name}`]).toContain(
      await inWindow(client("bob").browser, groupLabel()).then((b) => b.$("h1").getText()),
    );
    await waitFor("all three members", () =>
      service.control.groups()[0]?.members.length === 3 ? true : undefined,
    );
  });

  it("brings every member's message to the others, in order", async () => {
    const sent: string[] = [];
    for (const name of NAMES) {
      const body = `Hello from ${USERS[name].name}`;
      const browser = await inWindow(client(name).browser, groupLabel());
      await browser.$("textarea").setValue(`  ${body}  `);
      await browser.$("button=Send").click();
      sent.push(body);
      // The next one is sent once the service has this one; each window must keep the order.
      await waitFor(`the service to take ${body}`, () =>
        service.control.groups()[0]?.messages.length === sent.length ? true : undefined,
      );
    }
    expect(service.control.groups()[0]?.messages.map((message) => message.body)).toEqual(sent);
    for (const reader of NAMES) {
      await waitFor(`${reader} to show all three`, async () =>
        (await bodies(reader)).length === sent.length ? true : undefined,
      );
      expect(await bodies(reader)).toEqual(sent);
      const heads = await groupLines(reader, "message");
      expect(heads.map((line) => line.split(" \u00b7 ")[0])).toEqual(
        NAMES.map((name) => USERS[name].name),
      );
      expect(
        await (await inWindow(client(reader).browser, groupLabel())).$("textarea").getValue(),
      ).toBe("");
    }
  });

  it("closes the window of a member who leaves, and the others see the leave line", async () => {
    const browser = await inWindow(client("carol").browser, groupLabel());
    await clickSoon(browser, "Leave");
    await waitFor("carol's group window to close", async () =>
      (await handlesByLabel(client("carol").browser)).has(groupLabel()) ? undefined : true,
    );
    expect([...(await handlesByLabel(client("carol").browser)).keys()]).toEqual(["main"]);
    for (const reader of ["alice", "bob"] as const) {
      await waitFor(`${reader} to see carol leave`, async () =>
        (await groupLines(reader, "participant")).includes(`${USERS.carol.name} left the chat`)
          ? true
          : undefined,
      );
    }
    expect(service.control.groups()[0]?.members).toEqual([USERS.alice.id, USERS.bob.id]);
  });
});
