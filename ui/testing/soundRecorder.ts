// Records what the sounds do, in place of the page's audio.
import { type AudioElementLike, type AudioPort, setAudioPort } from "../foundation/sounds";

export type PlaybackMode = "allow" | "refuse" | "hold";

export interface RecordedAudio extends AudioElementLike {
  // The sound's own URL (not the blob URL it plays from).
  readonly sound: string;
  readonly src: string;
  readonly paused: boolean;
  // Volume at each start of playback that was attempted.
  readonly attempts: readonly number[];
}

export interface RecordedPlay {
  sound: string;
  volume: number;
}

export interface GestureRegistration {
  type: string;
  capture: boolean;
}

export interface SoundRecorder {
  readonly port: AudioPort;
  readonly fetches: readonly string[];
  readonly objectUrlTypes: readonly string[];
  readonly elements: readonly RecordedAudio[];
  // Playbacks that started, in order.
  readonly plays: readonly RecordedPlay[];
  readonly refusals: number;
  // "refuse" rejects play() with NotAllowedError, as before the first gesture; "hold" keeps it
  // pending until settleHeld.
  setPlayback(mode: PlaybackMode): void;
  settleHeld(outcome: "allow" | "refuse"): void;
  failFetches(fail: boolean): void;
  // Gesture handlers registered now.
  gestureHandlers(): GestureRegistration[];
  readonly registrationsMade: number;
  // Runs the handlers registered for that type, as a gesture on the page would.
  gesture(type: "pointerdown" | "keydown"): void;
  uninstall(): void;
}

// Installs a recorder as the page's audio, with fresh audio state.
export function installSoundRecorder(): SoundRecorder {
  const fetches: string[] = [];
  const objectUrlTypes: string[] = [];
  const elements: RecordedAudio[] = [];
  const plays: RecordedPlay[] = [];
  const blobSources = new Map<string, string>();
  const handlers: { type: string; listener: () => void; capture: boolean }[] = [];
  const held: { resolve: () => void; reject: (error: Error) => void }[] = [];
  let mode: PlaybackMode = "allow";
  let refusals = 0;
  let registrationsMade = 0;
  let fetchFails = false;
  // Each fetch answers with bytes of a length of its own, which tells the blob URL's sound.
  const soundOfSize = new Map<number, string>();

  const notAllowed = () =>
    new DOMException("play() is not allowed before the user interacts", "NotAllowedError");

  function createAudio(src: string): RecordedAudio {
    const attempts: number[] = [];
    const element = {
      sound: blobSources.get(src) ?? src,
      src,
      preload: "",
      volume: 1,
      currentTime: 0,
      paused: true,
      attempts,
      play(): Promise<void> {
        attempts.push(element.volume);
        const started = () => {
          element.paused = false;
          plays.push({ sound: element.sound, volume: element.volume });
        };
        if (mode === "refuse") {
          refusals += 1;
          return Promise.reject(notAllowed());
        }
        if (mode === "hold") {
          return new Promise<void>((resolve, reject) => {
            held.push({
              resolve: () => {
                started();
                resolve();
              },
              reject: (error) => {
                refusals += 1;
                reject(error);
              },
            });
          });
        }
        started();
        return Promise.resolve();
      },
      pause() {
        element.paused = true;
      },
    };
    elements.push(element);
    return element;
  }

  const port: AudioPort = {
    async fetchSound(url) {
      fetches.push(url);
      if (fetchFails) throw new TypeError("Load failed");
      const bytes = new Uint8Array(44 + fetches.length);
      soundOfSize.set(bytes.length, url);
      return new Blob([bytes]);
    },
    createObjectUrl(blob) {
      objectUrlTypes.push(blob.type);
      const url = `blob:nuvik://localhost/${objectUrlTypes.length}`;
      blobSources.set(url, soundOfSize.get(blob.size) ?? "");
      return url;
    },
    createAudio,
    gestureTarget: () => ({
      addEventListener(type, listener, options) {
        registrationsMade += 1;
        handlers.push({ type, listener, capture: options.capture === true });
      },
      removeEventListener(type, listener, options) {
        const capture = options.capture === true;
        const at = handlers.findIndex(
          (h) => h.type === type && h.listener === listener && h.capture === capture,
        );
        if (at >= 0) handlers.splice(at, 1);
      },
    }),
  };

  setAudioPort(port);

  return {
    port,
    fetches,
    objectUrlTypes,
    elements,
    plays,
    get refusals() {
      return refusals;
    },
    setPlayback(next) {
      mode = next;
    },
    settleHeld(outcome) {
      for (const waiting of held.splice(0)) {
        if (outcome === "allow") waiting.resolve();
        else waiting.reject(notAllowed());
      }
    },
    failFetches(fail) {
      fetchFails = fail;
    },
    gestureHandlers: () => handlers.map(({ type, capture }) => ({ type, capture })),
    get registrationsMade() {
      return registrationsMade;
    },
    gesture(type) {
      for (const handler of handlers.filter((h) => h.type === type)) handler.listener();
    },
    uninstall() {
      setAudioPort(undefined);
    },
  };
}
