// How shared code reaches the platform it runs on: one adapter per page, set by the entry.
import { emitUntypedToAllWindows, listenEvent } from "./host";

export interface PlatformAdapter {
  emit(event: string, payload?: unknown): Promise<void>;
  listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void>;
  readonly isDeskview: boolean;
  readonly isWeb: boolean;
}

let registeredPlatformAdapter: PlatformAdapter | undefined;

export function setPlatformAdapter(adapter: PlatformAdapter): void {
  registeredPlatformAdapter = adapter;
}

export function getPlatform(): PlatformAdapter {
  if (!registeredPlatformAdapter) {
    throw new Error(
      "Platform adapter not initialized. Call setPlatformAdapter() before using shared components.",
    );
  }
  return registeredPlatformAdapter;
}

export const desktopPlatformAdapter: PlatformAdapter = {
  // The shared library's own emit: its callers name the event.
  emit: async (event, payload) => {
    await emitUntypedToAllWindows(event, payload);
  },
  listen: <T>(event: string, handler: (payload: T) => void) =>
    listenEvent<T>(event, (record) => handler(record.payload)),
  isDeskview: true,
  isWeb: false,
};
