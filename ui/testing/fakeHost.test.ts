import { describe, expect, it } from "vitest";

import {
  MAX_LISTENERS_PER_PAGE,
  WINDOW_CLOSE_REQUESTED_EVENT,
  WINDOW_FOCUS_EVENT,
  type EventRecord,
} from "../foundation/hostTypes";
import { createFakeHost, type FakeHost } from "./fakeHost";

const WINDOWS = ["main", "chat-1", "chat-2"];

interface ListenerSpec {
  name: string;
  window: string;
  target?: string;
}

// Registers the listeners for "ping" and returns what each one heard.
async function listen(host: FakeHost, specs: ListenerSpec[]) {
  const heard: Record<string, EventRecord[]> = {};
  const stops: Record<string, () => void> = {};
  for (const { name, window, target } of specs) {
    heard[name] = [];
    stops[name] = await host
      .window(window)
      .listenEvent("ping", (record) => heard[name]?.push(record), target ? { target } : {});
  }
  return { heard, stops };
}

describe("fake host event delivery", () => {
  const listeners: ListenerSpec[] = [
    { name: "main", window: "main" },
    { name: "chat1", window: "chat-1" },
    { name: "chat1Own", window: "chat-1", target: "chat-1" },
    { name: "chat2Own", window: "chat-2", target: "chat-2" },
  ];

  it.each([
    {
      title: "to all windows reaches every listener, the emitter's own included",
      emit: (host: FakeHost) => host.window("main").emitToAllWindows("ping", { n: 1 }),
      hearers: ["main", "chat1", "chat1Own", "chat2Own"],
    },
    {
      title: "to a label reaches the listeners in that window only",
      emit: (host: FakeHost) => host.window("main").emitToWindow("chat-1", "ping", { n: 1 }),
      hearers: ["chat1", "chat1Own"],
    },
    {
      title: "to a label that is not open reaches nobody, without an error",
      emit: (host: FakeHost) => host.window("chat-2").emitToWindow("chat-9", "ping", { n: 1 }),
      hearers: [],
    },
    {
      title: "to a label is not heard by a listener elsewhere that names it",
      emit: (host: FakeHost) => host.window("main").emitToWindow("chat-2", "ping", { n: 1 }),
      hearers: ["chat2Own"],
      extra: [{ name: "spy", window: "chat-1", target: "chat-2" }],
    },
  ])("$title", async ({ emit, hearers, extra }) => {
    const host = createFakeHost({ windows: WINDOWS });
    const { heard } = await listen(host, [...listeners, ...(extra ?? [])]);
    await emit(host);
    await host.flush();
    const reached = Object.keys(heard).filter((name) => (heard[name]?.length ?? 0) > 0);
    expect(reached.sort()).toEqual([...hearers].sort());
    for (const name of hearers) {
      const [record] = heard[name] ?? [];
      expect(record).toEqual({
        event: "ping",
        payload: { n: 1 },
        id: expect.any(Number),
        sender: "main",
      });
    }
  });

  it("names the sending window in every record and refuses the host's own event names", async () => {
    const host = createFakeHost({ windows: WINDOWS });
    const { heard } = await listen(host, [{ name: "main", window: "main" }]);
    await host.window("chat-2").emitToAllWindows("ping", null);
    await host.flush();
    expect(heard.main?.map((record) => record.sender)).toEqual(["chat-2"]);
    await expect(
      host.window("chat-1").emitToWindow("main", WINDOW_CLOSE_REQUESTED_EVENT, null),
    ).rejects.toThrow("host's own event");
    await expect(
      host.window("chat-1").emitToAllWindows(WINDOW_FOCUS_EVENT, true),
    ).rejects.toThrow();
  });

  it("lets a page hold a bounded number of listeners", async () => {
    const host = createFakeHost({ windows: WINDOWS });
    const chat = host.window("chat-1");
    const stops = [];
    for (let i = 0; i < MAX_LISTENERS_PER_PAGE; i += 1)
      stops.push(await chat.listenEvent(`e${i}`, () => {}, {}));
    await expect(chat.listenEvent("more", () => {}, {})).rejects.toThrow("at most 1000 listeners");
    await expect(host.window("main").listenEvent("more", () => {}, {})).resolves.toBeTypeOf(
      "function",
    );
    stops[0]?.();
    await expect(chat.listenEvent("more", () => {}, {})).resolves.toBeTypeOf("function");
  });

  it("delivers asynchronously, with each listener's own id and its own copy of the payload", async () => {
    const host = createFakeHost({ windows: WINDOWS });
    const { heard } = await listen(host, listeners.slice(0, 2));
    const payload = { list: [1] };
    const emitted = host.window("chat-1").emitToAllWindows("ping", payload);
    expect(heard.main).toEqual([]);
    await emitted;
    await host.flush();
    const [first, second] = [heard.main?.[0], heard.chat1?.[0]];
    expect(first?.id).not.toBe(second?.id);
    expect(first?.payload).toEqual(payload);
    expect(first?.payload).not.toBe(payload);
    expect(first?.payload).not.toBe(second?.payload);
    expect(Object.keys(first ?? {}).sort()).toEqual(["event", "id", "payload", "sender"]);
  });

  it("carries what a page hands it as JSON, as the real bridge does", async () => {
    const host = createFakeHost({ windows: WINDOWS });
    const { heard } = await listen(host, listeners.slice(0, 1));
    await host.window("chat-1").emitToAllWindows("ping", {
      count: Number.NaN,
      limit: Infinity,
      left: undefined,
      at: new Date(0),
      list: [undefined],
    });
    await host.flush();
    expect(heard.main?.[0]?.payload).toEqual({
      count: null,
      limit: null,
      at: "1970-01-01T00:00:00.000Z",
      list: [null],
    });
    // A volume that is no number arrives as null, and is refused.
    await expect(
      host.window("chat-1").playSound("/assets/a.wav", Number.NaN, false),
    ).rejects.toThrow('"volume" must be a number');
    expect(host.sounds).toEqual([]);
  });

  it("stops delivering after the stop function and after the window closes", async () => {
    const host = createFakeHost({ windows: WINDOWS });
    const { heard, stops } = await listen(host, listeners.slice(0, 2));
    stops.main?.();
    host.closeWindow("chat-1");
    await host.window("main").emitToAllWindows("ping", null);
    await host.flush();
    expect(heard).toEqual({ main: [], chat1: [] });
    expect(host.listenerCount("ping")).toBe(0);
    await expect(host.window("chat-1").emitToAllWindows("ping", null)).rejects.toThrow();
  });
});

describe("fake host windows", () => {
  const options = { title: "Chat", url: "/chat?id=3", width: 400, height: 500, resizable: true };

  it("opens a window once per label and refuses window creation outside the main window", async () => {
    const host = createFakeHost({ windows: ["main", "chat-1"] });
    host.window("main").openPageWindow("chat-3", options);
    host.window("main").openPageWindow("chat-3", { ...options, title: "Again" });
    host.window("chat-1").openPageWindow("chat-4", options);
    expect(await host.window("main").allWindows()).toEqual(["main", "chat-1", "chat-3"]);
    expect(host.windowState("chat-3")?.options?.title).toBe("Chat");
    expect(host.openRequests.map((request) => request.opened)).toEqual([true, false, false]);
    expect(host.refusals).toEqual([{ by: "chat-1", operation: "openPageWindow" }]);
  });

  it("delivers focus changes to listeners targeted at the window, one window focused at a time", async () => {
    const host = createFakeHost({ windows: ["main", "chat-1"] });
    const seen: string[] = [];
    for (const label of ["main", "chat-1"]) {
      await host
        .window(label)
        .listenEvent(WINDOW_FOCUS_EVENT, (r) => seen.push(`${label}:${String(r.payload)}`), {
          target: label,
        });
    }
    host.setFocused("main", true);
    await host.window("main").focusWindow("chat-1");
    await host.flush();
    expect(seen).toEqual(["main:true", "main:false", "chat-1:true"]);
    expect(await host.window("chat-1").isWindowFocused("main")).toBe(false);
    expect(host.focusRequests).toEqual(["chat-1"]);
  });

  it("asks a watched window before closing it, and destroys an unwatched one", async () => {
    const host = createFakeHost({ windows: ["main", "group-a", "group-b"] });
    const asked: string[] = [];
    await host
      .window("group-a")
      .listenEvent(
        WINDOW_CLOSE_REQUESTED_EVENT,
        (record) => asked.push(`group-a:${String(record.sender)}`),
        {
          target: "group-a",
        },
      );
    // Another window's listener for the request does not hold the window open.
    await host
      .window("main")
      .listenEvent(WINDOW_CLOSE_REQUESTED_EVENT, () => asked.push("main"), { target: "group-b" });
    await host.window("group-a").closeWindow("group-a");
    await host.window("group-b").closeWindow("group-b");
    await host.flush();
    expect(asked).toEqual(["group-a:null"]);
    expect(host.windows()).toEqual(["main", "group-a"]);
    await expect(host.window("group-a").closeWindow("main")).rejects.toThrow();
  });

  it("records attention and clears it when the window gains the focus", async () => {
    const host = createFakeHost({ windows: ["main", "chat-1"] });
    await host.window("main").requestWindowAttention("chat-1", "critical");
    expect(host.windowState("chat-1")?.attention).toBe(true);
    host.setFocused("chat-1", true);
    expect(host.windowState("chat-1")?.attention).toBe(false);
    expect(host.attention).toEqual([{ by: "main", label: "chat-1", kind: "critical" }]);
  });
});

describe("fake host grants", () => {
  it.each([
    {
      label: "main",
      allowed: ["emit", "show", "destroy", "paths", "file", "sound"],
      refused: ["close"],
    },
    {
      label: "chat-7",
      allowed: ["emit", "query", "sound"],
      refused: ["show", "destroy", "paths", "file"],
    },
    { label: "chat-", allowed: ["emit", "query"], refused: ["show", "file"] },
    { label: "group-x", allowed: ["emit", "query", "close", "sound"], refused: ["show", "file"] },
    { label: "start-group-chat", allowed: ["emit", "close"], refused: ["focus", "file", "sound"] },
    { label: "Chat-7", allowed: [], refused: ["emit", "query", "close", "file", "sound"] },
  ])("$label", async ({ label, allowed, refused }) => {
    const calls: Record<string, (host: FakeHost) => Promise<unknown>> = {
      emit: (host) => host.window(label).emitToAllWindows("x", null),
      query: (host) => host.window(label).allWindows(),
      show: (host) => host.window(label).showWindow(label),
      focus: (host) => host.window(label).focusWindow(label),
      destroy: (host) => host.window(label).destroyWindow(label),
      close: (host) => host.window(label).closeWindow(label),
      paths: (host) => host.window(label).resolveAppDataDir(),
      file: (host) => host.window(label).fileExists(`${host.fs.appDataDir}/Nuvik`),
      sound: (host) => host.window(label).playSound("/assets/new_msg.wav", 1, false),
    };
    for (const name of allowed) {
      const host = createFakeHost({ windows: ["main", label] });
      await expect(calls[name]?.(host), name).resolves.not.toThrow();
    }
    for (const name of refused) {
      const host = createFakeHost({ windows: ["main", label] });
      await expect(calls[name]?.(host), name).rejects.toThrow(/not allowed/);
    }
  });

  it("keeps file operations inside the application data folder", async () => {
    const host = createFakeHost();
    const main = host.window("main");
    const inside = await main.joinPath([await main.resolveAppDataDir(), "Nuvik", "a.json"]);
    await main.createDirectory(`${host.fs.appDataDir}/Nuvik`, { recursive: true });
    await main.writeFileText(inside, "{}");
    expect(host.fs.read(inside)).toBe("{}");
    for (const path of ["/home/user/.local/share", `${host.fs.appDataDir}/../x`, "Nuvik/a.json"]) {
      await expect(main.fileExists(path), path).rejects.toThrow();
    }
  });
});

describe("fake host open_url", () => {
  it.each([
    {
      url: ' \t\u00A0https://example.com/a?b=1&c="d"\n\u0085',
      opened: 'https://example.com/a?b=1&c="d"',
    },
    { url: "http://", opened: "http://" },
    { url: "HTTPS://example.com", opened: undefined },
    { url: "\u200Bhttps://example.com", opened: undefined },
    { url: "\uFEFFhttps://example.com", opened: undefined },
    { url: "ftp://example.com", opened: undefined },
    { url: "", opened: undefined },
  ])("$url", async ({ url, opened }) => {
    const host = createFakeHost({ windows: ["main", "chat-1"] });
    const call = host.window("chat-1").invokeHostCommand("open_url", { url });
    if (opened === undefined) {
      await expect(call).rejects.toThrow("Only http(s) URLs are allowed");
      expect(host.openedUrls).toEqual([]);
    } else {
      await expect(call).resolves.toBeNull();
      expect(host.openedUrls).toEqual([opened]);
    }
  });

  it("rejects a missing url, an unknown command and a command the test fails", async () => {
    const host = createFakeHost();
    const main = host.window("main");
    await expect(main.invokeHostCommand("open_url", { url: 3 })).rejects.toThrow();
    await expect(main.invokeHostCommand("Open_url", { url: "https://a" })).rejects.toThrow();
    host.failCommand("open_url", new Error("no browser"), { once: true });
    await expect(main.invokeHostCommand("open_url", { url: "https://a" })).rejects.toThrow(
      "no browser",
    );
    await expect(main.invokeHostCommand("open_url", { url: "https://a" })).resolves.toBeNull();
    expect(host.openedUrls).toEqual(["https://a"]);
  });
});
