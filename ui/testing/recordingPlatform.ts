// A platform adapter that records what the page emits and hears nothing, for test files that
// have no host.
import { type PlatformAdapter, setPlatformAdapter } from "../foundation";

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
