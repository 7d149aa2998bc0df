// A multi-window in-memory host with the real host's delivery rules and grants: every record
// names its sender (null for the host's own), an event for one window reaches listeners in that
// window only, pages cannot send the host's own event names, and a page holds a bounded number of
// listeners.
import {
  type AttentionKind,
  type EventHandler,
  type EventRecord,
  type HostBackend,
  type PageWindowOptions,
  HOST_EVENT_PREFIX,
  MAX_LISTENERS_PER_PAGE,
  type StopListening,
  WINDOW_CLOSE_REQUESTED_EVENT,
  WINDOW_FOCUS_EVENT,
} from "../foundation/hostTypes";
import { createMemoryFileSystem, type MemoryFileSystem, normalizePath } from "./memoryFileSystem";

export type HostOperation = Exclude<keyof HostBackend, "currentLabel" | "hasEnded">;

export interface OpenRequest {
  by: string;
  label: string;
  options: PageWindowOptions;
  opened: boolean;
}

export interface AttentionCall {
  by: string;
  label: string;
  kind: AttentionKind;
}

export interface CommandCall {
  by: string;
  name: string;
  args: Record<string, unknown>;
}

export interface SoundCall {
  by: string;
  src: string;
  volume: number;
  trial: boolean;
}

export interface Refusal {
  by: string;
  operation: HostOperation;
}

export interface FakeWindow {
  label: string;
  // Undefined for windows the test opened itself.
  options: PageWindowOptions | undefined;
  visible: boolean;
  focused: boolean;
  attention: boolean;
}

export interface FakeHostOptions {
  fs?: MemoryFileSystem;
  // Windows open from the start; "main" when not given.
  windows?: string[];
}

export interface FakeHost {
  readonly fs: MemoryFileSystem;
  // The host as the page in that window sees it.
  window(label: string): HostBackend;
  // The test's own hand on the windows: no grants apply.
  openWindow(label: string, options?: PageWindowOptions): void;
  closeWindow(label: string): void;
  destroyWindow(label: string): void;
  reloadPage(label: string): void;
  setFocused(label: string, focused: boolean): void;
  windows(): string[];
  windowState(label: string): FakeWindow | undefined;
  // Recorders.
  readonly openRequests: readonly OpenRequest[];
  readonly shown: readonly string[];
  readonly focusRequests: readonly string[];
  readonly attention: readonly AttentionCall[];
  readonly commands: readonly CommandCall[];
  readonly openedUrls: readonly string[];
  readonly sounds: readonly SoundCall[];
  readonly refusals: readonly Refusal[];
  failCommand(name: string, error?: Error, options?: { once?: boolean }): void;
  failOperation(operation: HostOperation, error?: Error, options?: { once?: boolean }): void;
  restore(nameOrOperation: string): void;
  listenerCount(event?: string, window?: string): number;
  // Waits until every delivery in flight has run, and what the handlers started has settled.
  flush(): Promise<void>;
  // The host ends: calls still running and later ones get no answer.
  end(): void;
}

interface Listener {
  id: number;
  window: string;
  event: string;
  target: string | undefined;
  handler: EventHandler;
}

type Grant =
  | "events"
  | "queries"
  | "show"
  | "focus"
  | "attention"
  | "destroy"
  | "close"
  | "create"
  | "paths"
  | "files"
  | "sounds";

const MAIN_GRANTS: readonly Grant[] = [
  "events",
  "queries",
  "show",
  "focus",
  "attention",
  "destroy",
  "create",
  "paths",
  "files",
  "sounds",
];

export function grantsFor(label: string): ReadonlySet<Grant> {
  if (label === "main") return new Set(MAIN_GRANTS);
  if (label.startsWith("chat-")) return new Set(["events", "queries", "sounds"]);
  if (label.startsWith("group-")) return new Set(["events", "queries", "close", "sounds"]);
  if (label === "start-group-chat") return new Set(["events", "queries", "close"]);
  return new Set();
}

const GRANT_OF: Record<HostOperation, Grant> = {
  invokeHostCommand: "events", // not checked: commands need no grant
  emitToAllWindows: "events",
  emitToWindow: "events",
  listenEvent: "events",
  allWindows: "queries",
  isWindowFocused: "queries",
  openPageWindow: "create",
  showWindow: "show",
  focusWindow: "focus",
  closeWindow: "close",
  destroyWindow: "destroy",
  requestWindowAttention: "attention",
  resolveAppDataDir: "paths",
  joinPath: "paths",
  fileExists: "files",
  createDirectory: "files",
  readFileText: "files",
  writeFileText: "files",
  writeFileBytes: "files",
  playSound: "sounds",
};

// Unicode White_Space, which the host trims off a URL (String.prototype.trim differs: it takes
// U+FEFF and leaves U+0085).
const WHITE_SPACE = new Set(
  [
    ...Array.from({ length: 5 }, (_, i) => 0x09 + i),
    0x20,
    0x85,
    0xa0,
    0x1680,
    ...Array.from({ length: 11 }, (_, i) => 0x2000 + i),
    0x2028,
    0x2029,
    0x202f,
    0x205f,
    0x3000,
  ].map((code) => String.fromCharCode(code)),
);

export function trimUrl(url: string): string {
  let start = 0;
  let end = url.length;
  while (start < end && WHITE_SPACE.has(url.charAt(start))) start += 1;
  while (end > start && WHITE_SPACE.has(url.charAt(end - 1))) end -= 1;
  return url.slice(start, end);
}

// Segments joined with "/", without doubled separators.
export function joinSegments(segments: readonly string[]): string {
  return segments
    .filter((segment) => segment !== "")
    .join("/")
    .replace(/\/{2,}/g, "/");
}

// JSON travels between pages: every listener gets its own copy.
const throughJson = (payload: unknown): unknown => JSON.parse(JSON.stringify(payload ?? null));

interface Failure {
  error: Error;
  once: boolean;
}

// Every argument a page hands the real host crosses the bridge as JSON: NaN and infinities
// arrive as null, undefined fields vanish (and become null in a list), anything else loses its
// prototype. Bytes travel as base64 and keep.
const viaJson = <T>(value: T): T =>
  value === undefined ? value : (JSON.parse(JSON.stringify(value)) as T);

function overTheBridge(backend: HostBackend): HostBackend {
  return {
    ...backend,
    invokeHostCommand: (name, args) => backend.invokeHostCommand(name, viaJson(args)),
    emitToAllWindows: (event, payload) => backend.emitToAllWindows(event, viaJson(payload)),
    emitToWindow: (label, event, payload) => backend.emitToWindow(label, event, viaJson(payload)),
    openPageWindow: (label, options) => backend.openPageWindow(label, viaJson(options)),
    playSound: (src, volume, trial) =>
      backend.playSound(viaJson(src), viaJson(volume), viaJson(trial)),
    listenEvent: (event, handler, options) =>
      backend.listenEvent(viaJson(event), handler, viaJson(options)),
    showWindow: (label) => backend.showWindow(viaJson(label)),
    focusWindow: (label) => backend.focusWindow(viaJson(label)),
    closeWindow: (label) => backend.closeWindow(viaJson(label)),
    destroyWindow: (label) => backend.destroyWindow(viaJson(label)),
    isWindowFocused: (label) => backend.isWindowFocused(viaJson(label)),
    requestWindowAttention: (label, kind) =>
      backend.requestWindowAttention(viaJson(label), viaJson(kind)),
    joinPath: (segments) => backend.joinPath(viaJson(segments)),
    fileExists: (path) => backend.fileExists(viaJson(path)),
    createDirectory: (path, options) => backend.createDirectory(viaJson(path), viaJson(options)),
    readFileText: (path) => backend.readFileText(viaJson(path)),
    writeFileText: (path, text) => backend.writeFileText(viaJson(path), viaJson(text)),
    // Bytes travel as base64 and arrive as they left.
    writeFileBytes: (path, bytes) => backend.writeFileBytes(viaJson(path), bytes),
  };
}

export function createFakeHost(options: FakeHostOptions = {}): FakeHost {
  const fs = options.fs ?? createMemoryFileSystem();
  const windows = new Map<string, FakeWindow>();
  const backends = new Map<string, HostBackend>();
  let listeners: Listener[] = [];
  let nextListenerId = 1;
  let inFlight = 0;
  let ended = false;

  const openRequests: OpenRequest[] = [];
  const shown: string[] = [];
  const focusRequests: string[] = [];
  const attention: AttentionCall[] = [];
  const commands: CommandCall[] = [];
  const openedUrls: string[] = [];
  const sounds: SoundCall[] = [];
  const refusals: Refusal[] = [];
  const failures = new Map<string, Failure>();

  const addWindow = (label: string, windowOptions?: PageWindowOptions) => {
    windows.set(label, {
      label,
      options: windowOptions,
      visible: true,
      focused: false,
      attention: false,
    });
  };
  for (const label of options.windows ?? ["main"]) addWindow(label);

  function deliver(
    listener: Listener,
    event: string,
    payload: unknown,
    sender: string | null,
  ): void {
    const record: EventRecord = { event, payload: throughJson(payload), id: listener.id, sender };
    inFlight += 1;
    queueMicrotask(() => {
      try {
        if (listeners.includes(listener)) listener.handler(record);
      } finally {
        inFlight -= 1;
      }
    });
  }

  // Gives the windows whose pages were handed the event, each once.
  function emitAll(event: string, payload: unknown, sender: string | null): string[] {
    const heardIn: string[] = [];
    for (const listener of listeners) {
      if (listener.event !== event) continue;
      deliver(listener, event, payload, sender);
      if (!heardIn.includes(listener.window)) heardIn.push(listener.window);
    }
    return heardIn;
  }

  // Gives the window when its page was handed the event.
  function emitTo(label: string, event: string, payload: unknown, sender: string | null): string[] {
    let handed = false;
    for (const listener of listeners) {
      if (listener.event !== event || listener.window !== label) continue;
      if (listener.target === undefined || listener.target === label) {
        deliver(listener, event, payload, sender);
        handed = true;
      }
    }
    return handed ? [label] : [];
  }

  const hasTargetedListener = (event: string, label: string) =>
    listeners.some(
      (listener) =>
        listener.event === event && listener.window === label && listener.target === label,
    );

  function existing(label: string): FakeWindow {
    const found = windows.get(label);
    if (!found) throw new Error(`no window is labelled "${label}"`);
    return found;
  }

  // The host sends its own window events as an emit to that window's label. One window has the
  // focus at a time, and gaining it ends a taskbar attention request.
  function setFocused(label: string, focused: boolean): void {
    const window = existing(label);
    if (focused) {
      for (const other of windows.values()) {
        if (other !== window && other.focused) setFocused(other.label, false);
      }
    }
    if (window.focused === focused) return;
    window.focused = focused;
    if (focused) window.attention = false;
    emitTo(label, WINDOW_FOCUS_EVENT, focused, null);
  }

  function destroy(label: string): void {
    if (!windows.delete(label)) return;
    listeners = listeners.filter((listener) => listener.window !== label);
  }

  function requestClose(label: string): void {
    existing(label);
    if (hasTargetedListener(WINDOW_CLOSE_REQUESTED_EVENT, label)) {
      emitTo(label, WINDOW_CLOSE_REQUESTED_EVENT, null, null);
    } else {
      destroy(label);
    }
  }

  function takeFailure(key: string): Error | undefined {
    const failure = failures.get(key);
    if (failure?.once) failures.delete(key);
    return failure?.error;
  }

  const refuseHostEvent = (event: string) => {
    if (event.startsWith(HOST_EVENT_PREFIX)) throw new Error(`"${event}" is the host's own event`);
  };

  function backendFor(caller: string): HostBackend {
    const assertOpen = () => {
      if (!windows.has(caller)) throw new Error("the host answers only its windows' pages");
    };

    // Runs an operation as the host would: the calling page must still be open, the grant must
    // allow it, and a failure set by the test wins.
    async function run<T>(operation: HostOperation, body: () => T | Promise<T>): Promise<T> {
      await Promise.resolve();
      assertOpen();
      if (!grantsFor(caller).has(GRANT_OF[operation])) {
        refusals.push({ by: caller, operation });
        throw new Error(`"${operation}" is not allowed in the window "${caller}"`);
      }
      const failure = takeFailure(`op:${operation}`);
      if (failure) throw failure;
      const result = await body();
      if (ended) throw new Error("the host has ended");
      return result;
    }

    const scoped = (path: string): string => {
      if (path.includes("\0") || path.split("/").includes("..")) {
        throw new Error(`the path "${path}" is outside the file scope`);
      }
      const normal = normalizePath(path);
      if (normal !== fs.appDataDir && !normal.startsWith(`${fs.appDataDir}/`)) {
        throw new Error(`the path "${path}" is outside the file scope`);
      }
      return normal;
    };

    return {
      currentLabel: () => caller,
      hasEnded: () => ended,

      async invokeHostCommand(name, args) {
        await Promise.resolve();
        assertOpen();
        commands.push({ by: caller, name, args });
        const failure = takeFailure(`command:${name}`);
        if (failure) throw failure;
        if (name !== "open_url") throw new Error(`unknown command "${name}"`);
        const url: unknown = args.url;
        if (typeof url !== "string") throw new Error('open_url: "url" must be a text');
        const trimmed = trimUrl(url);
        if (!trimmed.startsWith("https://") && !trimmed.startsWith("http://")) {
          throw new Error("Only http(s) URLs are allowed");
        }
        openedUrls.push(trimmed);
        return null;
      },

      emitToAllWindows: (event, payload) =>
        run("emitToAllWindows", () => {
          refuseHostEvent(event);
          return emitAll(event, payload, caller);
        }),
      emitToWindow: (label, event, payload) =>
        run("emitToWindow", () => {
          refuseHostEvent(event);
          return emitTo(label, event, payload, caller);
        }),
      listenEvent: (event, handler, listenOptions) =>
        run("listenEvent", (): StopListening => {
          if (event === "") throw new Error('"event" must be a non-empty text');
          if (
            listeners.filter((listener) => listener.window === caller).length >=
            MAX_LISTENERS_PER_PAGE
          ) {
            throw new Error(
              `event.listen: a page holds at most ${MAX_LISTENERS_PER_PAGE} listeners`,
            );
          }
          const listener: Listener = {
            id: nextListenerId++,
            window: caller,
            event,
            target: listenOptions.target,
            handler,
          };
          listeners.push(listener);
          return () => {
            listeners = listeners.filter((other) => other !== listener);
          };
        }),

      allWindows: () => run("allWindows", () => [...windows.keys()]),
      isWindowFocused: (label) => run("isWindowFocused", () => existing(label).focused),

      openPageWindow(label, windowOptions) {
        // Opens at once; like the real host, a failure is not reported to the page.
        const allowed = windows.has(caller) && grantsFor(caller).has("create");
        if (!allowed) refusals.push({ by: caller, operation: "openPageWindow" });
        const opened =
          allowed && label !== "" && !windows.has(label) && windowOptions.url.startsWith("/");
        openRequests.push({ by: caller, label, options: windowOptions, opened });
        if (opened) addWindow(label, windowOptions);
      },
      showWindow: (label) =>
        run("showWindow", () => {
          existing(label).visible = true;
          shown.push(label);
        }),
      focusWindow: (label) =>
        run("focusWindow", () => {
          existing(label);
          focusRequests.push(label);
          setFocused(label, true);
        }),
      closeWindow: (label) =>
        run("closeWindow", () => {
          if (label !== caller) throw new Error("a page closes only its own window");
          requestClose(label);
        }),
      destroyWindow: (label) =>
        run("destroyWindow", () => {
          existing(label);
          destroy(label);
        }),
      requestWindowAttention: (label, kind) =>
        run("requestWindowAttention", () => {
          const window = existing(label);
          attention.push({ by: caller, label, kind });
          window.attention = kind === "critical";
        }),

      resolveAppDataDir: () => run("resolveAppDataDir", () => fs.appDataDir),
      joinPath: (segments) => run("joinPath", () => joinSegments(segments)),
      fileExists: (path) => run("fileExists", () => fs.fileExists(scoped(path))),
      createDirectory: (path) => run("createDirectory", () => fs.createDirectory(scoped(path))),
      readFileText: (path) => run("readFileText", () => fs.readFileText(scoped(path))),
      writeFileText: (path, text) =>
        run("writeFileText", () => fs.writeFileText(scoped(path), text)),
      writeFileBytes: (path, bytes) =>
        run("writeFileBytes", () => fs.writeFileBytes(scoped(path), bytes)),
      playSound: (src, volume, trial) =>
        run("playSound", () => {
          if (!Number.isFinite(volume)) throw new Error('sound.play: "volume" must be a number');
          sounds.push({ by: caller, src, volume, trial });
        }),
    };
  }

  return {
    fs,
    window(label) {
      let backend = backends.get(label);
      if (!backend) {
        backend = overTheBridge(backendFor(label));
        backends.set(label, backend);
      }
      return backend;
    },
    openWindow(label, windowOptions) {
      if (!windows.has(label)) addWindow(label, windowOptions);
    },
    closeWindow: requestClose,
    destroyWindow: destroy,
    reloadPage(label) {
      listeners = listeners.filter((listener) => listener.window !== label);
    },
    setFocused,
    windows: () => [...windows.keys()],
    windowState(label) {
      const found = windows.get(label);
      return found && { ...found };
    },
    openRequests,
    shown,
    focusRequests,
    attention,
    commands,
    openedUrls,
    sounds,
    refusals,
    failCommand(name, error = new Error(`${name} failed`), { once = false } = {}) {
      failures.set(`command:${name}`, { error, once });
    },
    failOperation(operation, error = new Error(`${operation} failed`), { once = false } = {}) {
      failures.set(`op:${operation}`, { error, once });
    },
    restore(nameOrOperation) {
      failures.delete(`command:${nameOrOperation}`);
      failures.delete(`op:${nameOrOperation}`);
    },
    listenerCount(event, window) {
      return listeners.filter(
        (listener) =>
          (event === undefined || listener.event === event) &&
          (window === undefined || listener.window === window),
      ).length;
    },
    async flush() {
      // Microtasks only, so it also works under fake timers.
      let quiet = 0;
      for (let turn = 0; turn < 10_000 && quiet < 50; turn += 1) {
        await Promise.resolve();
        quiet = inFlight === 0 ? quiet + 1 : 0;
      }
    },
    end() {
      ended = true;
    },
  };
}
