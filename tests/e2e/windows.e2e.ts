import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { handlesByLabel } from "./harness/bridge";
import { type Client, makeHome, startClient } from "./harness/client";
import { type Display, startDisplay } from "./harness/display";
import { startProcess, stopAll, stopProcess } from "./harness/processes";
import { type StandIn, startStandIn } from "./harness/service";
import { sleep, waitFor } from "./harness/wait";
import { inWindow } from "./harness/windows";
import { X11 } from "./harness/x11";

// Alice's chat window with Bob, opened from the buddy list, and the taskbar attention of an
// incoming message, read from the X server.
const ALICE = 1;
const BOB = 2;
const CHAT_LABEL = `chat-${BOB}`;
const CHAT_TITLE = "Chat \u2013 Bob Brown";
const FOREIGN_TITLE = "nuvik-foreign-window";

describe("the chat window opened from the buddy list", () => {
  let service: StandIn;
  let display: Display;
  let x11: X11;
  let client: Client;
  let browser: WebdriverIO.Browser;
  let foreign: ReturnType<typeof startProcess> | undefined;

  const onlyWindow = async (title: string) =>
    waitFor(`one window titled ${title}`, async () => {
      const found = await x11.windowsOf(client.pid, title);
      return found.length === 1 ? found[0] : undefined;
    });

  const activate = (xid: string) => x11.command("xdotool", ["windowactivate", "--sync", xid]);
  const activeWindow = async () => (await x11.command("xdotool", ["getactivewindow"])).trim();
  const urgent = async (xid: string) =>
    /urgency hint bit is set/.test(await x11.property(xid, "WM_HINTS"));

  const clickBob = async () => {
    const row = await browser.$("button*=Bob Brown");
    await row.waitForClickable();
    await row.click();
  };

  // Bob writes to Alice; settled once Alice's client has acknowledged it.
  const messageFromBob = async (body: string) => {
    const acked = service.control.acks({ userId: ALICE }).length;
    service.control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body });
    await waitFor(`alice to acknowledge "${body}"`, () =>
      service.control.acks({ userId: ALICE }).length > acked ? true : undefined,
    );
  };

  beforeAll(async () => {
    service = await startStandIn({ waitForPortMs: 600_000 });
    display = await startDisplay();
    x11 = new X11(display.name);
    client = await startClient({ display, home: makeHome("windows-alice") });
    browser = client.browser;
    await inWindow(browser, "main");
    const token = service.control.issueToken(ALICE);
    await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
    await browser.url("nuvik://localhost/");
    await waitFor("alice's realtime connection", () =>
      service.control.sockets({ userId: ALICE }).length > 0 ? true : undefined,
    );
  });

  afterAll(async () => {
    if (foreign) await stopProcess(foreign);
    await client?.stop();
    await display?.stop();
    await service?.stop();
    await stopAll();
  });

  it('opens one window "chat-2" of 420 × 520 titled "Chat – Bob Brown" for a click on Bob', async () => {
    await clickBob();
    const chat = await onlyWindow(CHAT_TITLE);
    expect(await x11.geometry(chat)).toEqual({ width: 420, height: 520 });
    const handles = await handlesByLabel(browser);
    expect([...handles.keys()].sort()).toEqual([CHAT_LABEL, "main"]);
    await inWindow(browser, CHAT_LABEL);
    await browser.$("main[data-listening=true]").waitForExist();
    expect(await browser.execute(() => location.pathname + location.search)).toBe(
      "/chat?buddy=234%20567%20891&name=Bob%20Brown&uid=2&myName=Alice%20Adams",
    );
  });

  it("brings that window forward on a second click instead of opening another", async () => {
    await inWindow(browser, "main");
    const main = await onlyWindow("Nuvik");
    const chat = await onlyWindow(CHAT_TITLE);
    await activate(main);
    expect(await activeWindow()).toBe(main);

    await clickBob();
    await waitFor("the chat window to be active", async () =>
      (await activeWindow()) === chat ? true : undefined,
    );
    await sleep(500);
    expect(await x11.windowsOf(client.pid, CHAT_TITLE)).toEqual([chat]);
    expect([...(await handlesByLabel(browser)).keys()].sort()).toEqual([CHAT_LABEL, "main"]);
  });

  it("sets no urgency hint for a message while one of the client's windows has the focus", async () => {
    const main = await onlyWindow("Nuvik");
    const chat = await onlyWindow(CHAT_TITLE);
    // The main window's focus clears what the first load of the list asked for.
    await activate(main);
    await activate(chat);
    await waitFor("no hint left", async () =>
      !(await urgent(main)) && !(await urgent(chat)) ? true : undefined,
    );
    await sleep(1_300);

    await messageFromBob("while you look");
    await sleep(1_000);
    expect(await activeWindow()).toBe(chat);
    expect([await urgent(main), await urgent(chat)]).toEqual([false, false]);
  });

  it("sets the urgency hint on every window for a message while none of them has the focus", async () => {
    const main = await onlyWindow("Nuvik");
    const chat = await onlyWindow(CHAT_TITLE);
    foreign = startProcess("xmessage", ["-title", FOREIGN_TITLE, "another program"], {
      env: { ...process.env, DISPLAY: display.name },
    });
    const other = await waitFor("the other program's window", async () => {
      const out = await x11
        .command("xdotool", ["search", "--onlyvisible", "--name", `^${FOREIGN_TITLE}$`])
        .catch(() => "");
      return out.split("\n").find(Boolean);
    });
    await activate(other);
    expect(await activeWindow()).toBe(other);
    await sleep(1_300);

    await messageFromBob("while you are away");
    expect(
      await waitFor("the hint on both windows", async () =>
        (await urgent(main)) && (await urgent(chat)) ? true : undefined,
      ),
    ).toBe(true);

    // Focus on the main window stops its request; the chat window keeps its own.
    await activate(main);
    expect(
      await waitFor("the main window's hint to go", async () =>
        (await urgent(main)) ? undefined : true,
      ),
    ).toBe(true);
    expect(await urgent(chat)).toBe(true);
  });

  // Watches the chat window from the next Enter on: what shows first, the sent line or the error
  // line, and how long after the key.
  const watchSend = (body: string) =>
    browser.execute((text: string) => {
      const watch: { enterAt?: number; shown?: string; ms?: number } = {};
      (window as unknown as { __send?: typeof watch }).__send = watch;
      document.addEventListener(
        "keydown",
        (event) => {
          if (event.key === "Enter") watch.enterAt ??= performance.now();
        },
        { capture: true },
      );
      const observer = new MutationObserver(() => {
        const line = [...document.querySelectorAll("[data-line]")].some((each) =>
          (each.textContent ?? "").includes(text),
        );
        const alert = document.querySelector("[role=alert]")?.textContent ?? "";
        if (!line && alert === "") return;
        watch.shown = line ? "line" : alert;
        watch.ms = performance.now() - (watch.enterAt ?? performance.now());
        observer.disconnect();
      });
      observer.observe(document.body, { childList: true, subtree: true, characterData: true });
    }, body);
  const sendShown = () =>
    waitFor("the send to show", async () => {
      const watch = await browser.execute(
        () => (window as unknown as { __send?: { shown?: string; ms?: number } }).__send,
      );
      return watch?.shown === undefined ? undefined : { shown: watch.shown, ms: watch.ms ?? -1 };
    });
  const typeAndEnter = async (body: string) => {
    await activate(await onlyWindow(CHAT_TITLE));
    await watchSend(body);
    await browser.$("textarea").setValue(body);
    await browser.keys("Enter");
    return sendShown();
  };
  const storedBodies = () => service.control.messages({ userId: ALICE }).map((each) => each.body);

  it("says a send failed and keeps the text once the main window is closed", async () => {
    await inWindow(browser, CHAT_LABEL);
    const sent = await typeAndEnter("while the list is open");
    expect(sent.shown).toBe("line");
    console.log(
      `[windows] Enter to the sent line with the main window open: ${sent.ms.toFixed(0)} ms`,
    );
    await waitFor("the service to store it", () =>
      storedBodies().includes("while the list is open") ? true : undefined,
    );

    // The user closes the main window by its frame; the chat window stays.
    await x11.command("wmctrl", ["-i", "-c", await onlyWindow("Nuvik")]);
    await waitFor("the main window to go", async () =>
      (await x11.windowsOf(client.pid, "Nuvik")).length === 0 ? true : undefined,
    );
    await inWindow(browser, CHAT_LABEL);
    const linesBefore = await browser.$$("[data-line]").length;

    const orphaned = await typeAndEnter("is anyone there");
    console.log(
      `[windows] Enter to "${orphaned.shown}" with the main window closed: ${orphaned.ms.toFixed(0)} ms`,
    );
    expect(orphaned.shown).toBe("Send failed");
    expect(await browser.$("textarea").getValue()).toBe("is anyone there");
    expect(await browser.$$("[data-line]").length).toBe(linesBefore);
    await sleep(1_000);
    expect(storedBodies()).not.toContain("is anyone there");

    // The last window closes as usual and the program ends well.
    await x11.command("wmctrl", ["-i", "-c", await onlyWindow(CHAT_TITLE)]);
    expect(await client.waitForExit()).toBe(0);
  });
});
