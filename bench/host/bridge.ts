// Figures of the host bridge in the real program: a bridge call's round trip, an event from one
// window to another, the time to open a page window, and the memory of main + 3 windows.
// Run with `bench/run.sh`; nothing here is asserted.
import { handlesByLabel, invokeIn } from "../../tests/e2e/harness/bridge";
import { startClient } from "../../tests/e2e/harness/client";
import { treePssKiB } from "../../tests/e2e/harness/memory";
import { sleep, waitFor } from "../../tests/e2e/harness/wait";
import { withDisplay } from "../lib/fixture";

const quantile = (sorted: number[], q: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor((sorted.length - 1) * q))] ?? NaN;
const describe = (name: string, samples: number[]) => {
  const sorted = [...samples].sort((a, b) => a - b);
  console.log(
    `${name}: median ${quantile(sorted, 0.5).toFixed(2)} ms, p99 ${quantile(sorted, 0.99).toFixed(2)} ms, mean ${(sorted.reduce((a, b) => a + b, 0) / sorted.length).toFixed(3)} ms (n=${sorted.length})`,
  );
};

await withDisplay(async (display) => {
  const client = await startClient({ display });
  const { browser } = client;
  await waitFor("the page", () =>
    browser.execute(() => (document.readyState === "complete" ? true : undefined)),
  );

  const calls = await browser.execute(async () => {
    const bridge = (
      window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
    ).__nuvik;
    for (let i = 0; i < 50; i += 1) await bridge.invoke("window.list", {});
    const samples: number[] = [];
    const started = performance.now();
    for (let i = 0; i < 1000; i += 1) {
      const t = performance.now();
      await bridge.invoke("window.list", {});
      samples.push(performance.now() - t);
    }
    return { samples, total: performance.now() - started };
  });
  describe("bridge call round trip", calls.samples);
  console.log(`bridge call mean from the total: ${(calls.total / 1000).toFixed(3)} ms`);

  const opens: number[] = [];
  for (const label of ["chat-1", "chat-2", "chat-3"]) {
    const started = Date.now();
    await invokeIn(browser, "window.create", {
      label,
      title: label,
      url: "/chat",
      width: 420,
      height: 520,
      resizable: true,
    });
    const handles = await waitFor("the window", async () => {
      const found = await handlesByLabel(browser);
      return found.has(label) ? found : undefined;
    });
    const handle = handles.get(label) ?? "";
    await browser.switchToWindow(handle);
    await waitFor("its page", () =>
      browser.execute(() => (document.readyState === "complete" ? true : undefined)),
    );
    opens.push(Date.now() - started);
    await browser.switchToWindow(handles.get("main") ?? "");
  }
  describe("page window open to loaded (driver-observed)", opens);

  await sleep(2000);
  console.log(
    `memory, main + 3 windows (one shared web process): ${(treePssKiB(client.pid) / 1024).toFixed(0)} MiB PSS`,
  );

  const handles = await handlesByLabel(browser);
  await browser.switchToWindow(handles.get("chat-1") ?? "");
  await browser.execute(() => {
    const page = window as unknown as {
      __nuvik: {
        listen(e: string, t: null, h: () => void): Promise<number>;
        invoke(o: string, a: unknown): Promise<unknown>;
      };
    };
    void page.__nuvik.listen(
      "bench:ping",
      null,
      () =>
        void page.__nuvik.invoke("event.emit_to", {
          label: "main",
          event: "bench:pong",
          payload: {},
        }),
    );
  });
  await browser.switchToWindow(handles.get("main") ?? "");
  const trips = await browser.execute(async () => {
    const page = window as unknown as {
      __nuvik: {
        listen(e: string, t: null, h: () => void): Promise<number>;
        invoke(o: string, a: unknown): Promise<unknown>;
      };
    };
    let resolvePong: () => void = () => undefined;
    await page.__nuvik.listen("bench:pong", null, () => resolvePong());
    const samples: number[] = [];
    for (let i = 0; i < 300; i += 1) {
      const t = performance.now();
      const pong = new Promise<void>((resolve) => (resolvePong = resolve));
      await page.__nuvik.invoke("event.emit_to", {
        label: "chat-1",
        event: "bench:ping",
        payload: {},
      });
      await pong;
      samples.push(performance.now() - t);
    }
    return samples;
  });
  describe("event round trip main → chat → main", trips);
  await client.stop();
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
