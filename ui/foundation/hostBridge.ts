// The real host: the bridge object that the host puts into every page before its scripts run.
import type { EventHandler, EventRecord, HostBackend, StopListening } from "./hostTypes";

interface PageBridge {
  readonly label: string;
  invoke(op: string, args: Record<string, unknown>): Promise<unknown>;
  listen(
    event: string,
    target: string | null,
    handler: (record: EventRecord) => void,
  ): Promise<number>;
  unlisten(id: number): Promise<unknown>;
}

declare global {
  interface Window {
    __nuvik?: PageBridge;
  }
}

function bridge(): PageBridge {
  const found = typeof window === "undefined" ? undefined : window.__nuvik;
  if (!found) throw new Error("the host bridge is not available");
  return found;
}

let ended = false;

// The host answers every call with a value (null at least). A call still waiting when the host
// ends is settled by the web view with nothing: that is no success.
function answered<T>(value: T | undefined): T {
  if (value !== undefined) return value;
  ended = true;
  throw new Error("the host has ended");
}

const call = async (op: string, args: Record<string, unknown> = {}): Promise<unknown> =>
  answered(await bridge().invoke(op, args));
const labelsOf = (answer: unknown): string[] =>
  Array.isArray(answer) ? answer.filter((label) => typeof label === "string") : [];
const callVoid = async (op: string, args: Record<string, unknown> = {}) => {
  await call(op, args);
};

// The host's folder and its way of joining paths do not change while it runs: each answer is
// kept, so a file written per message costs one call instead of four. A failed call is not kept.
function remembered<T>(ask: () => Promise<T>): () => Promise<T> {
  let kept: Promise<T> | undefined;
  return () => {
    kept ??= ask().catch((error: unknown) => {
      kept = undefined;
      throw error;
    });
    return kept;
  };
}

const JOINS_KEPT = 512;
const joins = new Map<string, () => Promise<string>>();

function joinedPath(segments: string[]): Promise<string> {
  const key = JSON.stringify(segments);
  let join = joins.get(key);
  if (!join) {
    if (joins.size >= JOINS_KEPT) joins.clear();
    join = remembered(async () => String(await call("path.join", { segments })));
    joins.set(key, join);
  }
  return join();
}

const appDataDir = remembered(async () => String(await call("path.app_data_dir")));

export const bridgeBackend: HostBackend = {
  currentLabel: () => bridge().label,
  hasEnded: () => ended,
  invokeHostCommand: (name, args) => call(name, args),
  emitToAllWindows: async (event, payload) =>
    labelsOf(await call("event.emit", { event, payload })),
  emitToWindow: async (label, event, payload) =>
    labelsOf(await call("event.emit_to", { label, event, payload })),
  async listenEvent(event, handler: EventHandler, options): Promise<StopListening> {
    const page = bridge();
    const id = answered(await page.listen(event, options.target ?? null, handler));
    return () => void page.unlisten(id).catch(() => undefined);
  },
  allWindows: async () => (await call("window.list")) as string[],
  openPageWindow(label, options) {
    void call("window.create", { label, ...options }).catch(() => undefined);
  },
  showWindow: (label) => callVoid("window.show", { label }),
  focusWindow: (label) => callVoid("window.set_focus", { label }),
  closeWindow: (label) => callVoid("window.close", { label }),
  destroyWindow: (label) => callVoid("window.destroy", { label }),
  isWindowFocused: async (label) => (await call("window.is_focused", { label })) === true,
  requestWindowAttention: (label, kind) =>
    callVoid("window.request_user_attention", { label, kind }),
  resolveAppDataDir: appDataDir,
  joinPath: (segments) => joinedPath([...segments]),
  fileExists: async (path) => (await call("fs.exists", { path })) === true,
  createDirectory: (path, options) => callVoid("fs.mkdir", { path, ...options }),
  readFileText: async (path) => String(await call("fs.read_text_file", { path })),
  writeFileText: (path, text) => callVoid("fs.write_text_file", { path, text }),
  // Bytes travel as base64: the bridge carries JSON only.
  writeFileBytes: (path, bytes) => callVoid("fs.write_file", { path, base64: toBase64(bytes) }),
  playSound: (src, volume, trial) => callVoid("sound.play", { src, volume, trial }),
};

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode(...bytes.subarray(i, i + chunk));
  }
  return btoa(binary);
}
