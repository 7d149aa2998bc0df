// An in-memory file system behind the fake host's file operations. Paths are absolute and use "/".

export type FileOperation =
  "fileExists" | "createDirectory" | "readFileText" | "writeFileText" | "writeFileBytes";

export interface FileCall {
  op: FileOperation;
  path: string;
}

// One operation stopped on its way until the test lets it go on.
export interface HeldOperation {
  // Settles when the operation has arrived and waits.
  readonly reached: Promise<void>;
  // Lets it go on; with an error it fails with that error instead.
  release(error?: Error): void;
}

export interface MemoryFileSystemOptions {
  appDataDir?: string;
}

export interface MemoryFileSystem {
  readonly appDataDir: string;
  // What the fake host calls.
  fileExists(path: string): Promise<boolean>;
  createDirectory(path: string): Promise<void>;
  readFileText(path: string): Promise<string>;
  writeFileText(path: string, text: string): Promise<void>;
  writeFileBytes(path: string, bytes: Uint8Array): Promise<void>;
  // For tests: contents as they are, without going through the operations.
  read(path: string): string | undefined;
  readBytes(path: string): Uint8Array | undefined;
  write(path: string, content: string | Uint8Array): void;
  mkdir(path: string): void;
  exists(path: string): boolean;
  // Every file and folder, sorted; folders end with "/".
  list(): string[];
  // Operations that took effect, in the order they did.
  readonly history: readonly FileCall[];
  failNext(op: FileOperation, error?: Error): void;
  // Fails every operation the predicate picks until the returned function is called.
  failWhen(predicate: (call: FileCall) => boolean, error?: Error): () => void;
  holdNext(op: FileOperation, predicate?: (call: FileCall) => boolean): HeldOperation;
}

type Entry = { kind: "dir" } | { kind: "file"; bytes: Uint8Array };

interface Hold {
  op: FileOperation;
  predicate: (call: FileCall) => boolean;
  arrive: () => void;
  gate: Promise<Error | undefined>;
}

export const DEFAULT_APP_DATA_DIR = "/home/user/.local/share/im.nuvik";

export function normalizePath(path: string): string {
  if (!path.startsWith("/")) throw new Error(`not an absolute path: "${path}"`);
  const parts = path.split("/").filter((part) => part !== "" && part !== ".");
  return `/${parts.join("/")}`;
}

const parentOf = (path: string): string => {
  const cut = path.lastIndexOf("/");
  return cut <= 0 ? "/" : path.slice(0, cut);
};

// Keeps a leading byte-order mark, so tests see exactly what was written.
const decode = (bytes: Uint8Array): string =>
  new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);

export function createMemoryFileSystem(options: MemoryFileSystemOptions = {}): MemoryFileSystem {
  const appDataDir = normalizePath(options.appDataDir ?? DEFAULT_APP_DATA_DIR);
  const entries = new Map<string, Entry>([["/", { kind: "dir" }]]);
  const history: FileCall[] = [];
  const nextFailures = new Map<FileOperation, Error[]>();
  const predicates = new Set<{ predicate: (call: FileCall) => boolean; error: Error }>();
  const holds: Hold[] = [];

  function makeDirs(path: string): void {
    const parts = path.split("/").filter(Boolean);
    let current = "";
    for (const part of parts) {
      current += `/${part}`;
      const found = entries.get(current);
      if (found?.kind === "file") throw new Error(`not a folder: "${current}"`);
      if (!found) entries.set(current, { kind: "dir" });
    }
  }

  function putFile(path: string, bytes: Uint8Array): void {
    if (entries.get(parentOf(path))?.kind !== "dir") {
      throw new Error(`no such folder: "${parentOf(path)}"`);
    }
    if (entries.get(path)?.kind === "dir") throw new Error(`is a folder: "${path}"`);
    entries.set(path, { kind: "file", bytes: bytes.slice() });
  }

  function fileBytes(path: string): Uint8Array {
    const found = entries.get(path);
    if (!found) throw new Error(`no such file: "${path}"`);
    if (found.kind === "dir") throw new Error(`is a folder: "${path}"`);
    return found.bytes;
  }

  function failureFor(call: FileCall): Error | undefined {
    const queued = nextFailures.get(call.op);
    if (queued && queued.length > 0) return queued.shift();
    for (const { predicate, error } of predicates) if (predicate(call)) return error;
    return undefined;
  }

  async function perform<T>(op: FileOperation, rawPath: string, effect: (path: string) => T) {
    const path = normalizePath(rawPath);
    const call: FileCall = { op, path };
    const failure = failureFor(call);
    const holdIndex = holds.findIndex((hold) => hold.op === op && hold.predicate(call));
    const hold = holdIndex >= 0 ? holds.splice(holdIndex, 1)[0] : undefined;
    if (hold) {
      hold.arrive();
      const released = await hold.gate;
      if (released) throw released;
    } else {
      await Promise.resolve();
    }
    if (failure) throw failure;
    const result = effect(path);
    history.push(call);
    return result;
  }

  return {
    appDataDir,
    fileExists: (path) => perform("fileExists", path, (at) => entries.has(at)),
    createDirectory: (path) => perform("createDirectory", path, makeDirs),
    readFileText: (path) =>
      perform("readFileText", path, (at) => decode(fileBytes(at)).replace(/^\uFEFF/, "")),
    writeFileText: (path, text) =>
      perform("writeFileText", path, (at) => putFile(at, new TextEncoder().encode(text))),
    writeFileBytes: (path, bytes) => perform("writeFileBytes", path, (at) => putFile(at, bytes)),

    read(path) {
      const found = entries.get(normalizePath(path));
      return found?.kind === "file" ? decode(found.bytes) : undefined;
    },
    readBytes(path) {
      const found = entries.get(normalizePath(path));
      return found?.kind === "file" ? found.bytes.slice() : undefined;
    },
    write(path, content) {
      const at = normalizePath(path);
      makeDirs(parentOf(at));
      putFile(at, typeof content === "string" ? new TextEncoder().encode(content) : content);
    },
    mkdir: (path) => makeDirs(normalizePath(path)),
    exists: (path) => entries.has(normalizePath(path)),
    list: () =>
      [...entries]
        .filter(([path]) => path !== "/")
        .map(([path, entry]) => (entry.kind === "dir" ? `${path}/` : path))
        .sort(),
    history,

    failNext(op, error = new Error(`${op} failed`)) {
      nextFailures.set(op, [...(nextFailures.get(op) ?? []), error]);
    },
    failWhen(predicate, error = new Error("file operation failed")) {
      const entry = { predicate, error };
      predicates.add(entry);
      return () => void predicates.delete(entry);
    },
    holdNext(op, predicate = () => true) {
      let arrive = () => {};
      let release: (error?: Error) => void = () => {};
      const reached = new Promise<void>((resolve) => (arrive = resolve));
      const gate = new Promise<Error | undefined>((resolve) => (release = resolve));
      holds.push({ op, predicate, arrive, gate });
      return { reached, release: (error) => release(error) };
    },
  };
}
