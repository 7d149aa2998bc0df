import { existsSync, mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:http";
import { join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { invokeIn } from "./harness/bridge";
import { type Client, type ClientHome, makeHome, startClient } from "./harness/client";
import { appDataDir, productDir } from "./harness/data-folder";
import { type Display, startDisplay } from "./harness/display";
import { type FakeBrowser, installFakeBrowser } from "./harness/fake-browser";
import { isAlive, stopAll } from "./harness/processes";
import { sleep, waitFor } from "./harness/wait";

const REFUSED = "the host answers only the application's own pages";

// The host's boundary in the real program: only the top document of the application's own
// pages is answered, no navigation leaves the origin, the file scope holds through the real
// bridge, and a dropped file never navigates.
describe("the host's boundary", () => {
  let display: Display;
  let home: ClientHome;
  let client: Client;
  let browser: WebdriverIO.Browser;
  let fakeBrowser: FakeBrowser;
  let foreign: Server;
  let foreignPort = 0;
  const foreignRequests: string[] = [];
  let data = "";
  let outside = "";

  // Marks the page's document, so a replaced document shows.
  const markPage = () =>
    browser.execute(() => {
      (window as unknown as { __probeMark?: number }).__probeMark = 1;
    });
  const pageIsTheSame = async () => {
    expect(await browser.getUrl()).toMatch(/^nuvik:\/\/localhost\//);
    const marked = await browser.execute(
      () => (window as unknown as { __probeMark?: number }).__probeMark === 1,
    );
    expect(marked).toBe(true);
  };

  beforeAll(async () => {
    foreign = createServer((request, response) => {
      foreignRequests.push(request.url ?? "");
      response.end("<script>window.webkit.messageHandlers.nuvik.postMessage({op:'x'})</script>");
    });
    await new Promise<void>((resolve) => foreign.listen(0, "127.0.0.1", resolve));
    const address = foreign.address();
    foreignPort = typeof address === "object" && address ? address.port : 0;

    home = makeHome("boundary");
    data = appDataDir(home);
    outside = join(home.root, "outside");
    mkdirSync(productDir(home), { recursive: true, mode: 0o700 });
    mkdirSync(outside, { recursive: true });
    // A sibling whose name begins with the data folder's.
    mkdirSync(`${data}2`, { recursive: true });
    writeFileSync(join(outside, "secret.txt"), "secret");
    writeFileSync(join(`${data}2`, "x.json"), "sibling");
    writeFileSync(join(home.dataHome, "x.json"), "parent");
    writeFileSync(join(productDir(home), "a..b.json"), "dots");
    symlinkSync(outside, join(data, "out"));
    symlinkSync(join(outside, "secret.txt"), join(data, "out_file"));
    symlinkSync("missing/../out", join(data, "past_missing"));

    display = await startDisplay();
    fakeBrowser = installFakeBrowser(home);
    client = await startClient({ display, home });
    browser = client.browser;
    await waitFor("the main page", async () =>
      /^nuvik:\/\/localhost\//.test(await browser.getUrl()) ? true : undefined,
    );
  });

  afterAll(async () => {
    await client?.stop();
    await display?.stop();
    await stopAll();
    foreign?.close();
  });

  it("answers no call that a frame posts itself; frames stay without the bridge", async () => {
    const probe = await browser.executeAsync(
      (refused: string, secret: string, done: (result: unknown) => void) => {
        type Handler = { postMessage(message: unknown): Promise<unknown> };
        const page = window as unknown as { __nuvik: unknown };
        const frame = document.createElement("iframe");
        document.body.append(frame);
        const inner = frame.contentWindow as unknown as {
          __nuvik?: unknown;
          parent: { __nuvik: unknown };
          location: Location;
          webkit?: { messageHandlers?: { nuvik?: Handler } };
        };
        const handler = inner.webkit?.messageHandlers?.nuvik;
        const calls: [string, unknown][] = [
          ["path.app_data_dir", {}],
          ["fs.read_text_file", { path: secret }],
          ["event.emit", { event: "probe", payload: 1 }],
          ["window.list", {}],
          ["open_url", { url: "https://example.com/from-frame" }],
        ];
        void Promise.all(
          calls.map(([op, args]) =>
            handler
              ? handler.postMessage({ op, args }).then(
                  () => "answered",
                  (error: Error) => (error.message === refused ? "refused" : error.message),
                )
              : Promise.resolve("no handler"),
          ),
        ).then((answers) =>
          done({
            href: inner.location.href,
            bridgeInFrame: inner.__nuvik !== undefined,
            parentIsThePage: inner.parent.__nuvik === page.__nuvik,
            answers,
          }),
        );
      },
      REFUSED,
      join(data, "Nuvik", "a..b.json"),
    );
    // A frame without a source is the page's own document (same origin): it may reach the page's
    // bridge through `parent`, as the page could anyway, but its own posts are not answered.
    expect(probe).toEqual({
      href: "about:blank",
      bridgeInFrame: false,
      parentIsThePage: true,
      answers: ["refused", "refused", "refused", "refused", "refused"],
    });
    await sleep(300);
    expect(fakeBrowser.starts()).toEqual([]);
  });

  it("never runs a srcdoc frame, sandboxed or not", async () => {
    const reports = await browser.executeAsync((done: (reports: unknown[]) => void) => {
      const got: unknown[] = [];
      window.addEventListener("message", (event) => got.push(event.data));
      const script =
        "<script>parent.postMessage('ran', '*');" +
        "window.webkit.messageHandlers.nuvik.postMessage({op:'path.app_data_dir',args:{}})" +
        ".then((v) => parent.postMessage(['answered', v], '*'), () => {});</script>";
      for (const sandbox of [null, "allow-scripts", "allow-scripts allow-same-origin"]) {
        const frame = document.createElement("iframe");
        if (sandbox) frame.setAttribute("sandbox", sandbox);
        frame.srcdoc = script;
        document.body.append(frame);
      }
      setTimeout(() => done(got), 1500);
    });
    expect(reports).toEqual([]);
  });

  it("keeps the page and its frames on the application's origin", async () => {
    await markPage();
    const targets = [
      `http://127.0.0.1:${foreignPort}/away`,
      `file://${join(outside, "secret.txt")}`,
      "data:text/html,<p>data</p>",
      `blob:http://127.0.0.1:${foreignPort}/0`,
    ];
    for (const url of targets) {
      await browser.execute((target: string) => {
        window.location.href = target;
      }, url);
      await sleep(400);
      await pageIsTheSame();
    }

    const frames = await browser.executeAsync((urls: string[], done: (result: unknown) => void) => {
      const made = [...urls, "javascript:'<p>replaced</p>'"].map((url) => {
        const frame = document.createElement("iframe");
        frame.src = url;
        document.body.append(frame);
        return frame;
      });
      const link = document.createElement("a");
      link.href = urls[0] ?? "";
      link.target = "_blank";
      document.body.append(link);
      link.click();
      const opened = window.open(urls[0]);
      setTimeout(
        () =>
          done({
            opened: opened === null,
            frames: made.map((frame) => {
              try {
                const doc = frame.contentDocument;
                if (!doc) return "no document";
                const text = doc.body?.textContent ?? "";
                return text === "" || text === "replaced" ? doc.location.href : text;
              } catch (error) {
                return `another origin: ${String(error)}`;
              }
            }),
          }),
        1000,
      );
    }, targets);
    // A refused frame stays blank; the web view itself refuses file: and blob: of another origin
    // and leaves no document. The javascript: frame's document is made by the page, blank here.
    const blank = ["about:blank", "no document"];
    expect(frames).toMatchObject({ opened: true });
    const seen = (frames as { frames: string[] }).frames;
    expect(seen).toHaveLength(5);
    expect(seen[0]).toBe("about:blank");
    for (const frame of seen) expect(blank).toContain(frame);
    await pageIsTheSame();
    expect((await browser.getWindowHandles()).length).toBe(1);
    expect(foreignRequests).toEqual([]);
  });

  it("refuses every path that leaves the data folder, through the real bridge", async () => {
    const dir = await invokeIn(browser, "path.app_data_dir");
    expect(dir).toEqual({ ok: true, value: data });
    const read = (path: string) => invokeIn(browser, "fs.read_text_file", { path });
    const refusals: [string, string, string][] = [
      ['a ".." step', `${data}/../im.nuvik2/x.json`, '".."'],
      ['a ".." step staying inside', `${data}/Nuvik/../Nuvik/a..b.json`, '".."'],
      ["a NUL", `${data}/Nuvik/a..b.json\u0000.txt`, "NUL"],
      ["a relative path", "Nuvik/a..b.json", "not absolute"],
      ["the parent", `${home.dataHome}/x.json`, "outside"],
      ["a sibling im.nuvik2", `${home.dataHome}/im.nuvik2/x.json`, "outside"],
      ["a link out of the folder", `${data}/out/secret.txt`, "symbolic link"],
      ["a link to a file outside", `${data}/out_file`, "symbolic link"],
      ["a link going out past a missing step", `${data}/past_missing/secret.txt`, "symbolic"],
    ];
    for (const [what, path, reason] of refusals) {
      const answer = await read(path);
      expect({ what, ok: answer.ok }).toEqual({ what, ok: false });
      expect({ what, reason: answer.ok ? "" : answer.reason }).toEqual({
        what,
        reason: expect.stringContaining(reason) as string,
      });
    }
    expect(await invokeIn(browser, "fs.exists", { path: home.dataHome })).toMatchObject({
      ok: false,
    });
    const written = await invokeIn(browser, "fs.write_text_file", {
      path: `${data}/out/written.txt`,
      text: "x",
    });
    expect(written.ok).toBe(false);
    expect(existsSync(join(outside, "written.txt"))).toBe(false);

    // ".." inside a name is only text.
    expect(await read(`${data}/Nuvik/a..b.json`)).toEqual({ ok: true, value: "dots" });
  });

  it("refuses arguments of the wrong shape and goes on answering", async () => {
    const call = (op: string, args: unknown) =>
      browser.executeAsync(
        (op: string, args: unknown, done: (answer: unknown) => void) => {
          const bridge = (
            window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
          ).__nuvik;
          bridge.invoke(op, args).then(
            (value) => done({ ok: true, value: value ?? null }),
            (error: Error) => done({ ok: false, reason: error.message }),
          );
        },
        op,
        args,
      );
    const cases: [string, unknown, string][] = [
      ["event.emit", 5, "event.emit: the arguments must be an object"],
      ["event.emit_to", [1], "event.emit_to: the arguments must be an object"],
      [
        "window.request_user_attention",
        "critical",
        "window.request_user_attention: the arguments must be an object",
      ],
      [
        "window.create",
        { label: "chat-1", title: "t", url: "/chat", width: 420, height: 520, resizable: "yes" },
        'window.create: "resizable" must be a boolean',
      ],
      [
        "window.create",
        { label: "chat-1", title: "t", url: "/chat", width: 4294967716, height: 520 },
        'window.create: "width" and "height" must be sizes in pixels',
      ],
      [
        "window.monitor_from_point",
        { x: 1e300, y: 0 },
        'window.monitor_from_point: "x" and "y" must be numbers',
      ],
      ["fs.read_text_file", "path", "fs.read_text_file: the arguments must be an object"],
    ];
    for (const [op, args, reason] of cases) {
      expect(await call(op, args)).toEqual({ ok: false, reason });
    }
    expect(isAlive(client.pid)).toBe(true);
    expect(await invokeIn(browser, "window.list")).toEqual({ ok: true, value: ["main"] });
  });

  it("never navigates for a dropped file", async () => {
    await markPage();
    await browser.execute(
      (path: string) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File(["<p>dropped</p>"], "dropped.html", { type: "text/html" }));
        transfer.items.add(`file://${path}`, "text/uri-list");
        for (const target of [document.body, document.documentElement]) {
          for (const type of ["dragenter", "dragover", "drop"]) {
            target.dispatchEvent(
              new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }),
            );
          }
        }
      },
      join(outside, "secret.txt"),
    );
    await sleep(500);
    await pageIsTheSame();
    expect((await browser.getWindowHandles()).length).toBe(1);
  });
});
