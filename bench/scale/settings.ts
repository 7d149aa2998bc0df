// One save of the settings file holding 10,000 cached messages, in the signed-in main window: the
// steps of the product's save one after the other (the file's path from the host, the folder made
// sure, the settings as indented JSON, the write through the host), timed in the page with
// performance.now. The settings are the ones the client wrote, with the cached messages added.
// Run with `bench/run.sh` (not a test).
import { addUser, startSignedIn } from "../lib/clients";
import { withServiceAndDisplay } from "../lib/fixture";
import { report } from "../lib/report";
import { spread, summarize } from "../lib/stats";

const CACHED = Number(process.env.CACHED ?? 10_000);
const SAVES = Number(process.env.SAVES ?? 20);

interface Save {
  total: number;
  text: number;
  write: number;
  // The same host write of a two-character file beside it: what a write costs whatever its size.
  small: number;
  bytes: number;
}

const saves: Save[] = [];
await withServiceAndDisplay(async ({ service, display }) => {
  const me = addUser(service, "Settings Owner");
  const buddy = addUser(service, "Settings Buddy");
  service.control.linkBuddies(me, buddy);
  const client = await startSignedIn(display, service, me);
  const { browser } = client;
  await browser.setTimeout({ script: 300_000 });
  await browser.$(`button[data-buddy-row="${buddy}"]`).waitForExist({ timeout: 60_000 });
  const result = await browser.executeAsync(
    (count: number, times: number, from: number, done: (result: string) => void) => {
      const bridge = (
        window as unknown as { __nuvik: { invoke(op: string, args?: unknown): Promise<unknown> } }
      ).__nuvik;
      const call = (op: string, args: Record<string, unknown> = {}) => bridge.invoke(op, args);
      const run = async (): Promise<Save[]> => {
        const base = String(await call("path.app_data_dir"));
        const dir = String(await call("path.join", { segments: [base, "Nuvik"] }));
        const file = String(await call("path.join", { segments: [dir, "settings.json"] }));
        const settings = JSON.parse(String(await call("fs.read_text_file", { path: file }))) as {
          profile: Record<string, unknown>;
        };
        const now = Date.now();
        settings.profile.cachedMessages = {
          [String(from)]: Array.from({ length: count }, (_, i) => ({
            body: `cached message number ${i}, a line of ordinary length`,
            ts: now - (count - i) * 1000,
          })),
        };
        const result: Save[] = [];
        for (let i = 0; i < times; i += 1) {
          const start = performance.now();
          const appData = String(await call("path.app_data_dir"));
          const folder = String(await call("path.join", { segments: [appData, "Nuvik"] }));
          const path = String(await call("path.join", { segments: [folder, "settings.json"] }));
          await call("fs.mkdir", { path: folder, recursive: true });
          const textStart = performance.now();
          const text = JSON.stringify(settings, null, 2);
          const writeStart = performance.now();
          await call("fs.write_text_file", { path, text });
          const end = performance.now();
          const probe = String(await call("path.join", { segments: [folder, "bench-probe.json"] }));
          const smallStart = performance.now();
          await call("fs.write_text_file", { path: probe, text: "{}" });
          const small = performance.now() - smallStart;
          result.push({
            total: end - start,
            text: writeStart - textStart,
            write: end - writeStart,
            small,
            bytes: text.length,
          });
        }
        return result;
      };
      run().then(
        (result) => done(JSON.stringify(result)),
        (error: unknown) => done(`error: ${String(error)}`),
      );
    },
    CACHED,
    SAVES,
    buddy,
  );
  if (result.startsWith("error: ")) throw new Error(result);
  saves.push(...(JSON.parse(result) as Save[]));
  await client.stop();
});

const counted = saves.slice(1);
const total = summarize(counted.map((s) => s.total));
console.log(`settings file: ${saves[0]?.bytes ?? 0} characters with ${CACHED} cached messages`);
console.log(`one save: ${spread(total)}`);
console.log(`  of which JSON text ${spread(summarize(counted.map((s) => s.text)))}`);
console.log(`  of which host write ${spread(summarize(counted.map((s) => s.write)))}`);
console.log(
  `the same host write of 2 characters: ${spread(summarize(counted.map((s) => s.small)))}`,
);
report({
  name: `Scale: one settings save with ${CACHED} cached messages`,
  ours: total.median,
  unit: "ms",
  target: "≤ 50 ms",
  note: `median of ${total.n}; p95 ${total.p95.toFixed(1)} ms`,
});

// Nothing more to wait for: a handle the driver leaves behind must not keep the run alive.
process.exit(0);
