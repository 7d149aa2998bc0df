// The floor's message path with the client's hops: in each of two floor processes a main view
// and a chat view (the chat page). A's chat view hands the text to A's main view through the
// floor's bus, and the main view sends one POST /messages; B's main view takes the WebSocket
// frame and hands it to B's chat view through the bus, which appends a plain line to the
// conversation box (and so is painted).
import type { Client } from "../../tests/e2e/harness/client";
import { waitFor } from "../../tests/e2e/harness/wait";
import { newWindowHandle } from "../lib/clients";

interface FloorBusPage {
  __floorBus: {
    listen(event: string, handler: (payload: unknown) => void): Promise<unknown>;
    emit(event: string, payload: unknown): Promise<unknown>;
  };
  __nuvik: { invoke(op: string, args: unknown): Promise<unknown> };
}

export interface FloorPair {
  main: string;
  chat: string;
}

// Opens the chat page in a second view of the floor (signed in, so that the page stays) and
// gives both windows' handles; the driver is left in the chat view.
export async function openFloorChat(
  client: Client,
  token: string,
  chatUrl: string,
): Promise<FloorPair> {
  const { browser } = client;
  const main = await browser.getWindowHandle();
  const before = await browser.getWindowHandles();
  await browser.execute(
    (key: string, url: string) => {
      localStorage.setItem("im_token", key);
      void (window as unknown as FloorBusPage).__nuvik.invoke("window.create", {
        label: "chat-floor",
        title: "Chat",
        url,
        width: 420,
        height: 520,
        resizable: true,
      });
    },
    token,
    chatUrl,
  );
  const chat = await newWindowHandle(browser, before);
  await browser.switchToWindow(chat);
  await waitFor("the floor's conversation box", () =>
    browser.execute(() =>
      document.querySelector("[data-testid=conversation]") ? true : undefined,
    ),
  );
  return { main, chat };
}

// A's main view: each "chat:send" from the chat view becomes one POST /messages.
export function relaySends(browser: WebdriverIO.Browser, base: string, token: string) {
  return browser.executeAsync(
    (url: string, key: string, done: () => void) => {
      void (window as unknown as FloorBusPage).__floorBus
        .listen("chat:send", (payload) => {
          void fetch(`${url}/messages`, {
            method: "POST",
            headers: { Authorization: `Bearer ${key}`, "Content-Type": "application/json" },
            body: JSON.stringify(payload),
          });
        })
        .then(() => done());
    },
    base,
    token,
  );
}

// B's main view: a realtime socket signed in as B; each MSG_RECV frame goes to the chat view.
export function relayFrames(browser: WebdriverIO.Browser, wsUrl: string, token: string) {
  return browser.executeAsync(
    (url: string, key: string, done: (ok: boolean) => void) => {
      const bus = (window as unknown as FloorBusPage).__floorBus;
      const socket = new WebSocket(url);
      socket.onopen = () => {
        socket.send(JSON.stringify({ type: "HELLO", data: { token: key, device: "desktop" } }));
        setTimeout(() => done(true), 500);
      };
      socket.onerror = () => done(false);
      socket.onmessage = (event: MessageEvent<string>) => {
        const frame = JSON.parse(event.data) as { type?: string; data?: unknown };
        if (frame.type === "MSG_RECV") void bus.emit("chat:recv", frame.data);
      };
    },
    wsUrl,
    token,
  );
}

// B's chat view: each "chat:recv" appends one line to the conversation box.
export function drawReceived(browser: WebdriverIO.Browser) {
  return browser.executeAsync((done: () => void) => {
    const box = document.querySelector("[data-testid=conversation]") ?? document.body;
    void (window as unknown as FloorBusPage).__floorBus
      .listen("chat:recv", (payload) => {
        const line = document.createElement("div");
        line.dataset.testid = "message-body";
        line.textContent = String((payload as { body?: unknown }).body ?? "");
        box.append(line);
      })
      .then(() => done());
  });
}

// A's chat view: "lat <n>" handed to the main view for each n, `pace` ms apart; the epoch time
// of each.
export function sendThroughBus(
  browser: WebdriverIO.Browser,
  to: number,
  from: number,
  count: number,
  pace: number,
) {
  return browser.executeAsync(
    (
      toUserId: number,
      first: number,
      n: number,
      gap: number,
      done: (at: Record<number, number>) => void,
    ) => {
      const bus = (window as unknown as FloorBusPage).__floorBus;
      const sent: Record<number, number> = {};
      let i = 0;
      const next = () => {
        if (i === n) {
          done(sent);
          return;
        }
        const index = first + i;
        i += 1;
        sent[index] = performance.timeOrigin + performance.now();
        void bus.emit("chat:send", { toUserId, body: `lat ${index}` });
        setTimeout(next, gap);
      };
      next();
    },
    to,
    from,
    count,
    pace,
  );
}
