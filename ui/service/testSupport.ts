// Test helpers of this folder: the stand-in service on a free port with its request log, a
// memory local storage for Node test files, and a platform adapter that records what it emits.
import { setPlatformAdapter, type PlatformAdapter } from "../foundation";
import { startService, type RunningService } from "../../tests/service";
import { setHttpBaseForTests } from "./config";

export interface TestService {
  service: RunningService;
  // "METHOD /path?query -> status", one line per request the service answered.
  readonly requests: string[];
  stop(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const lines: string[] = [];
  const service = await startService({ port: 0, verbose: true, log: (line) => lines.push(line) });
  setHttpBaseForTests(service.url);
  return {
    service,
    get requests() {
      return lines.filter((line) => / -> \d{3}$/.test(line));
    },
    async stop() {
      setHttpBaseForTests(undefined);
      await service.stop();
    },
  };
}

class MemoryStorage implements Storage {
  private readonly items = new Map<string, string>();
  get length(): number {
    return this.items.size;
  }
  clear(): void {
    this.items.clear();
  }
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
}

// Node has no local storage; jsdom's is kept. Either way it starts empty.
export function installLocalStorage(): Storage {
  if (typeof globalThis.localStorage === "undefined") {
    Object.defineProperty(globalThis, "localStorage", {
      value: new MemoryStorage(),
      configurable: true,
    });
  }
  globalThis.localStorage.clear();
  return globalThis.localStorage;
}

export interface EmittedEvent {
  event: string;
  payload: unknown;
}

export function installRecordingPlatform(): EmittedEvent[] {
  const emitted: EmittedEvent[] = [];
  const adapter: PlatformAdapter = {
    emit: (event, payload) => {
      emitted.push({ event, payload });
      return Promise.resolve();
    },
    listen: () => Promise.resolve(() => undefined),
    isDeskview: true,
    isWeb: false,
  };
  setPlatformAdapter(adapter);
  return emitted;
}
