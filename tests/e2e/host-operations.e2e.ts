import { statSync, readFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { handlesByLabel, invokeIn } from "./harness/bridge";
import { type Client, makeHome, startClient } from "./harness/client";
import { appDataDir } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { type FakeBrowser, installFakeBrowser } from "./harness/fake-browser";
import { stopAll } from "./harness/processes";
import { sleep, waitFor } from "./harness/wait";
import { inKnownWindow } from "./harness/windows";
import { X11 } from "./harness/x11";

// Three windows of one client: the main window, a chat window and a group window.
describe("host operations across windows", () => {
  let display: Display;
  let client: Client;
  let browser: WebdriverIO.Browser;
  let x11: X11;
  let fakeBrowser: FakeBrowser;
  let handles: Map<string, string>;
  let foreign: Server;
  let foreignRequests = 0;
  let foreignPort = 0;

  const call = async (label: string, op: string, args: Record<string, unknown> = {}) => {
    await inKnownWindow(browser, handles, label);
    return invokeIn(browser, op, args);
  };

  beforeAll(async () => {
    foreign = createServer((_, response) => {
      foreignRequests += 1;
      response.end("<p>foreign</p>");
    });
    await new Promise<void>((resolve) => foreign.listen(0, "127.0.0.1", resolve));
    const address = foreign.address();
    foreignPort = typeof address === "object" && address ? address.port : 0;

    display = await startDisplay();
    x11 = new X11(display.name);
    const home = makeHome();
    fakeBrowser = installFakeBrowser(home);
    client = await startClient({ display, home });
    browser = client.browser;
    for (const [label, url] of [
      ["chat-7", "/chat?uid=7"],
      ["group-x", "/group-chat?sessionId=x"],
    ]) {
      const created = await invokeIn(browser, "window.create", {
        label,
        title: label,
        url,
        width: 420,
        height: 520,
        resizable: true,
      });
      expect(created).toEqual({ ok: true, value: null });
    }
    handles = await waitFor("three windows", async () => {
      const found = await handlesByLabel(browser);
      return found.size === 3 ? found : undefined;
    });
  });

  afterAll(async () => {
    await client?.stop();
    await display?.stop();
    await stopAll();
    foreign?.close();
  });

  it("grants each kind of window exactly its operations", async () => {
    const cases: [string, string, Record<string, unknown>, boolean][] = [
      ["chat-7", "event.emit", { event: "probe", payload: {} }, true],
      ["chat-7", "window.list", {}, true],
      ["chat-7", "window.is_focused", { label: "main" }, true],
      ["chat-7", "window.show", { label: "chat-7" }, false],
      ["chat-7", "window.set_focus", { label: "main" }, false],
      ["chat-7", "window.close", { label: "chat-7" }, false],
      ["chat-7", "window.destroy", { label: "chat-7" }, false],
      ["chat-7", "fs.read_text_file", { path: "/etc/hostname" }, false],
      ["chat-7", "path.app_data_dir", {}, false],
      ["group-x", "event.emit_to", { label: "main", event: "probe", payload: {} }, true],
      ["group-x", "window.show", { label: "group-x" }, false],
      ["group-x", "window.set_focus", { label: "group-x" }, false],
      ["group-x", "window.close", { label: "main" }, false],
      ["group-x", "fs.exists", { path: "/tmp" }, false],
      ["main", "window.close", { label: "main" }, false],
      ["main", "window.set_size", { label: "main", width: 10, height: 10 }, false],
      ["main", "window.hide", { label: "main" }, false],
      ["main", "window.title", { label: "chat-7" }, true],
      ["main", "no_such_command", {}, false],
      // The host's own events: a page can neither close the main window with one nor fake a focus.
      [
        "chat-7",
        "event.emit_to",
        { label: "main", event: "host:close-requested", payload: {} },
        false,
      ],
      ["group-x", "event.emit", { event: "host:window-focus", payload: true }, false],
      [
        "main",
        "event.emit_to",
        { label: "chat-7", event: "host:close-requested", payload: {} },
        false,
      ],
    ];
    for (const [label, op, args, granted] of cases) {
      const answer = await call(label, op, args);
      expect({ label, op, ok: answer.ok }).toEqual({ label, op, ok: granted });
    }
    expect(await call("main", "window.title", { label: "chat-7" })).toEqual({
      ok: true,
      value: "chat-7",
    });
  });

  it("delivers an event for one window to that window only, naming its sender", async () => {
    const listen = async (label: string, target: string | null) => {
      await inKnownWindow(browser, handles, label);
      await browser.executeAsync((target: string | null, done: () => void) => {
        const page = window as unknown as {
          __got?: unknown[];
          __nuvik: {
            listen(e: string, t: string | null, h: (r: unknown) => void): Promise<number>;
          };
        };
        page.__got ??= [];
        void page.__nuvik
          .listen("probe:rule", target, (record) => page.__got?.push({ target, record }))
          .then(() => done());
      }, target);
    };
    const received = async (label: string) => {
      await inKnownWindow(browser, handles, label);
      return browser.execute(
        () =>
          ((window as unknown as { __got?: unknown[] }).__got ?? []) as {
            target: string | null;
            record: { event: string; payload: { n: number }; id: number; sender: string | null };
          }[],
      );
    };
    await listen("main", null);
    await listen("chat-7", null);
    await listen("chat-7", "chat-7");
    await listen("group-x", null);
    // A listener that names another window hears none of that window's events.
    await listen("chat-7", "group-x");

    expect((await call("main", "event.emit", { event: "probe:rule", payload: { n: 1 } })).ok).toBe(
      true,
    );
    expect(
      (
        await call("main", "event.emit_to", {
          label: "chat-7",
          event: "probe:rule",
          payload: { n: 2 },
        })
      ).ok,
    ).toBe(true);
    expect(
      (
        await call("chat-7", "event.emit_to", {
          label: "group-x",
          event: "probe:rule",
          payload: { n: 3 },
        })
      ).ok,
    ).toBe(true);
    expect(
      (
        await call("group-x", "event.emit_to", {
          label: "chat-99",
          event: "probe:rule",
          payload: { n: 4 },
        })
      ).ok,
    ).toBe(true);
    await sleep(300);

    const numbers = async (label: string, target: string | null) =>
      (await received(label))
        .filter((got) => got.target === target)
        .map((got) => got.record.payload.n);
    // An event for one window reaches that window only.
    expect(await numbers("main", null)).toEqual([1]);
    expect(await numbers("chat-7", null)).toEqual([1, 2]);
    expect(await numbers("chat-7", "chat-7")).toEqual([1, 2]);
    expect(await numbers("chat-7", "group-x")).toEqual([1]);
    expect(await numbers("group-x", null)).toEqual([1, 3]);

    // Every record names the window that sent it, as the host knows it.
    const [first] = await received("main");
    expect(Object.keys(first?.record ?? {}).sort()).toEqual(["event", "id", "payload", "sender"]);
    expect(first?.record.event).toBe("probe:rule");
    const senders = (await received("group-x")).map((got) => got.record.sender);
    expect(senders).toEqual(["main", "chat-7"]);
  });

  it("lets a page hold at most 1,000 listeners", async () => {
    await inKnownWindow(browser, handles, "chat-7");
    const outcome = await browser.executeAsync((done: (outcome: string[]) => void) => {
      const bridge = (
        window as unknown as {
          __nuvik: {
            listen(e: string, t: string | null, h: () => void): Promise<number>;
            unlisten(id: number): Promise<unknown>;
          };
        }
      ).__nuvik;
      void (async () => {
        const ids: number[] = [];
        const failures: string[] = [];
        for (let i = 0; i < 1_005; i += 1) {
          await bridge
            .listen(`flood:${i}`, null, () => undefined)
            .then(
              (id) => ids.push(id),
              (error: Error) => failures.push(error.message),
            );
        }
        await Promise.all(ids.map((id) => bridge.unlisten(id)));
        done([String(ids.length), ...failures.slice(0, 1), String(failures.length)]);
      })();
    });
    // The window's own listeners count too.
    const [held, firstFailure, failures] = outcome;
    expect(Number(held) + Number(failures)).toBe(1_005);
    expect(Number(held)).toBeLessThanOrEqual(1_000);
    expect(Number(failures)).toBeGreaterThanOrEqual(5);
    expect(firstFailure).toBe("event.listen: a page holds at most 1000 listeners");
  });

  // The host answers a registration after it has taken it, so an event can reach the page first.
  it("hands a listener the events sent right after it registered, in order", async () => {
    await inKnownWindow(browser, handles, "main");
    const got = await browser.executeAsync((done: (got: number[]) => void) => {
      const bridge = (
        window as unknown as {
          __nuvik: {
            listen(e: string, t: string | null, h: (r: unknown) => void): Promise<number>;
            invoke(op: string, args: unknown): Promise<unknown>;
          };
        }
      ).__nuvik;
      const seen: number[] = [];
      const listening = bridge.listen("probe:early", null, (record) =>
        seen.push((record as { payload: { n: number } }).payload.n),
      );
      for (const n of [1, 2, 3]) {
        void bridge.invoke("event.emit", { event: "probe:early", payload: { n } });
      }
      void listening.then(() => setTimeout(() => done(seen), 300));
    });
    expect(got).toEqual([1, 2, 3]);
  });

  it("shares local storage between windows and keeps it for the next start", async () => {
    await inKnownWindow(browser, handles, "main");
    await browser.execute(() => localStorage.setItem("im_probe", "shared value"));
    await inKnownWindow(browser, handles, "chat-7");
    expect(await browser.execute(() => localStorage.getItem("im_probe"))).toBe("shared value");
  });

  it("writes the main window's files into the data folder and refuses the chat window", async () => {
    const dir = await call("main", "path.app_data_dir");
    expect(dir).toEqual({ ok: true, value: appDataDir(client.home) });
    const folder = await call("main", "path.join", {
      segments: [dir.ok ? dir.value : "", "Nuvik"],
    });
    const file = await call("main", "path.join", {
      segments: [folder.ok ? folder.value : "", "probe.json"],
    });
    const path = String(file.ok ? file.value : "");
    expect(
      (await call("main", "fs.mkdir", { path: folder.ok ? folder.value : "", recursive: true })).ok,
    ).toBe(true);
    expect((await call("main", "fs.write_text_file", { path, text: '{"å": 1}' })).ok).toBe(true);
    expect(readFileSync(path, "utf8")).toBe('{"å": 1}');
    expect(statSync(path).mode & 0o777).toBe(0o600);
    expect(await call("main", "fs.read_text_file", { path })).toEqual({
      ok: true,
      value: '{"å": 1}',
    });
    expect(
      (await call("main", "fs.read_text_file", { path: join(client.home.dataHome, "x") })).ok,
    ).toBe(false);
    expect((await call("chat-7", "fs.write_text_file", { path, text: "x" })).ok).toBe(false);
    expect(readFileSync(path, "utf8")).toBe('{"å": 1}');
  });

  it("writes a long text unchanged and refuses one with half a surrogate pair", async () => {
    const dir = await call("main", "path.app_data_dir");
    const folder = join(dir.ok ? String(dir.value) : "", "Nuvik");
    const path = join(folder, "long.json");
    expect((await call("main", "fs.mkdir", { path: folder, recursive: true })).ok).toBe(true);
    const text = `{\n  "line": "å \\"quoted\\" 😀\\t"\n}\n`.repeat(40_000);
    expect((await call("main", "fs.write_text_file", { path, text })).ok).toBe(true);
    expect(readFileSync(path, "utf8")).toBe(text);
    // Made in the page: the driver would not carry half a pair as it is.
    await inKnownWindow(browser, handles, "main");
    const broken = await browser.execute(
      (target: string) =>
        new Promise<string>((resolve) => {
          const bridge = (
            window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
          ).__nuvik;
          const half = `half ${String.fromCharCode(0xd83d)}`;
          bridge.invoke("fs.write_text_file", { path: target, text: half }).then(
            () => resolve("written"),
            (error: unknown) => resolve(String((error as Error).message)),
          );
        }),
      path,
    );
    expect(broken).toBe("a host call names its operation");
    expect(readFileSync(path, "utf8")).toBe(text);
  });

  it("sets the urgency hint on request and clears it", async () => {
    const chat = await waitFor(
      "the chat window",
      async () => (await x11.windowsOf(client.pid, "chat-7"))[0],
    );
    const urgent = async () => /urgency hint bit is set/.test(await x11.property(chat, "WM_HINTS"));
    expect(await urgent()).toBe(false);
    expect(
      (await call("main", "window.request_user_attention", { label: "chat-7", kind: "critical" }))
        .ok,
    ).toBe(true);
    expect(await waitFor("the hint", async () => ((await urgent()) ? true : undefined))).toBe(true);
    expect(
      (await call("main", "window.request_user_attention", { label: "chat-7", kind: null })).ok,
    ).toBe(true);
    expect(await waitFor("no hint", async () => ((await urgent()) ? undefined : false))).toBe(
      false,
    );

    await call("main", "window.request_user_attention", { label: "chat-7", kind: "critical" });
    await waitFor("the hint", async () => ((await urgent()) ? true : undefined));
    await call("main", "window.set_focus", { label: "chat-7" });
    expect(
      await waitFor("the hint cleared by focus", async () =>
        (await urgent()) ? undefined : false,
      ),
    ).toBe(false);
  });

  it("hands http(s) links to the default browser unchanged, from any window", async () => {
    const url = "https://example.com/a?x=1&y='q'\"&pct=100%&caret=^a";
    expect(await call("chat-7", "open_url", { url: ` \t${url}\u00a0\n` })).toEqual({
      ok: true,
      value: null,
    });
    expect(await call("group-x", "open_url", { url: "http://example.com/" })).toEqual({
      ok: true,
      value: null,
    });
    expect(await call("main", "open_url", { url: "file:///etc/passwd" })).toEqual({
      ok: false,
      reason: "Only http(s) URLs are allowed",
    });
    expect(await call("main", "open_url", { url: "HTTPS://example.com" })).toMatchObject({
      ok: false,
    });
    const starts = await waitFor("both starts", () => {
      const found = fakeBrowser.starts();
      return found.length >= 2 ? found : undefined;
    });
    await sleep(300);
    expect(fakeBrowser.starts()).toEqual([[url], ["http://example.com/"]]);
    expect(starts).toHaveLength(2);
  });

  it("keeps every page on the application's origin", async () => {
    await inKnownWindow(browser, handles, "main");
    await browser.execute((port: number) => {
      const frame = document.createElement("iframe");
      frame.src = `http://127.0.0.1:${port}/`;
      document.body.append(frame);
      window.location.href = `http://127.0.0.1:${port}/away`;
    }, foreignPort);
    await sleep(500);
    expect(await browser.getUrl()).toMatch(/^nuvik:\/\/localhost\//);
    expect(foreignRequests).toBe(0);
  });

  it("ends the process with 0 after the last window", async () => {
    await inKnownWindow(browser, handles, "group-x");
    await invokeIn(browser, "window.close", { label: "group-x" }).catch(() => undefined);
    await inKnownWindow(browser, handles, "chat-7");
    await browser.closeWindow().catch(() => undefined);
    await inKnownWindow(browser, handles, "main");
    await browser.closeWindow().catch(() => undefined);
    expect(await client.waitForExit()).toBe(0);
  });
});

describe("local storage across restarts", () => {
  it("reads after a restart what a window wrote before", async () => {
    const display = await startDisplay();
    const home = makeHome();
    try {
      const first = await startClient({ display, home });
      await first.browser.execute(() => localStorage.setItem("im_probe", "kept"));
      await first.stop();
      const second = await startClient({ display, home });
      expect(await second.browser.execute(() => localStorage.getItem("im_probe"))).toBe("kept");
      await second.stop();
    } finally {
      await display.stop();
      await stopAll();
    }
  });
});
