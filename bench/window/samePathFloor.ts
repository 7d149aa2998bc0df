// The floor's chat view on the client's path: a second, related view of the chat page that asks
// the first view for the history through the floor's bus (one request event, one answer event)
// and draws the lines as plain elements in the page's conversation box. The first view asks the
// service for them at every request, as the client's main window does at every click; the
// request goes out as the page starts.
import { linesProbeScript } from "./linesProbe";

export const SAME_PATH_BUTTON = "bench-open-same";

// Runs at the start of the floor's chat page (a script the floor adds to the new view): asks at
// once and draws the answer once the conversation box is there.
function chatViewStart(count: number) {
  const page = window as unknown as {
    __floorBus: {
      listen(event: string, handler: (payload: unknown) => void): Promise<unknown>;
      emit(event: string, payload: unknown): Promise<unknown>;
    };
  };
  let lines: { body?: string }[] | undefined;
  let box: Element | null = null;
  const draw = () => {
    if (!lines || !box) return;
    const drawn = document.createDocumentFragment();
    for (const line of lines) {
      const element = document.createElement("div");
      element.dataset.line = "";
      element.textContent = line.body ?? "";
      drawn.append(element);
    }
    box.append(drawn);
    performance.mark("floor: lines drawn");
    lines = undefined;
  };
  void page.__floorBus.listen("history:answer", (payload) => {
    performance.mark("floor: answer heard");
    lines = (payload as { messages: { body?: string }[] }).messages;
    draw();
  });
  void page.__floorBus.emit("history:request", { count });
  const observer = new MutationObserver(() => {
    box = document.querySelector("[data-testid=conversation]");
    if (!box) return;
    observer.disconnect();
    draw();
  });
  observer.observe(document, { childList: true, subtree: true });
}

// In the floor's first view: the history as the service answers it, kept for the chat view's
// request, and a button that opens the chat view with its start script.
export function setUpSamePathFloor(
  browser: WebdriverIO.Browser,
  options: { serviceUrl: string; token: string; buddy: number; chatUrl: string; count: number },
): Promise<number> {
  // The bench's functions come through a compiler that may wrap them in `__name` calls.
  const start = `${linesProbeScript(options.count)}
(() => { const __name = (f) => f; (${chatViewStart.toString()})(${String(options.count)}); })();`;
  return browser.executeAsync(
    (
      base: string,
      token: string,
      buddy: number,
      url: string,
      script: string,
      id: string,
      done: (held: number) => void,
    ) => {
      const page = window as unknown as {
        __nuvik: { invoke(op: string, args: unknown): Promise<unknown> };
        __floorBus: {
          listen(event: string, handler: (payload: unknown) => void): Promise<unknown>;
          emit(event: string, payload: unknown): Promise<unknown>;
        };
      };
      const history = async () => {
        const answer = await fetch(`${base}/messages/history?buddyId=${buddy}&limit=250`, {
          headers: { Authorization: `Bearer ${token}` },
        });
        return ((await answer.json()) as { messages: unknown[] }).messages;
      };
      void (async () => {
        const messages = await history();
        // Asked of the service at every open, as the client's main window does.
        await page.__floorBus.listen("history:request", (payload) => {
          const { count } = payload as { count: number };
          void history().then((lines) =>
            page.__floorBus.emit("history:answer", {
              buddyUserId: buddy,
              messages: lines.slice(-count),
            }),
          );
        });
        const button = document.createElement("button");
        button.id = id;
        button.textContent = "open on the path";
        button.style.cssText =
          "position:fixed;left:0;top:48px;width:120px;height:40px;z-index:9999";
        button.addEventListener("click", () => {
          void page.__nuvik.invoke("window.create", {
            label: "chat-same-path",
            title: "Chat",
            url,
            width: 420,
            height: 520,
            resizable: true,
            script,
          });
        });
        document.body.append(button);
        done(messages.length);
      })();
    },
    options.serviceUrl,
    options.token,
    options.buddy,
    options.chatUrl,
    start,
    SAME_PATH_BUTTON,
  );
}
