// Records what the sounds do, in place of the host's audio.
import { type AudioPort, setAudioPort } from "../foundation/sounds";

export type PlaybackMode = "allow" | "refuse" | "hold";

export interface RecordedPlay {
  sound: string;
  volume: number;
}

export interface RecordedAttempt extends RecordedPlay {
  trial: boolean;
}

export interface GestureRegistration {
  type: string;
  capture: boolean;
}

export interface SoundRecorder {
  readonly port: AudioPort;
  // Every play asked of the host, in order, whether it started or not.
  readonly attempts: readonly RecordedAttempt[];
  // Playbacks that started, in order; trials among them.
  readonly plays: readonly RecordedPlay[];
  readonly trials: readonly RecordedPlay[];
  readonly refusals: number;
  // "refuse" rejects, as a host without audio output; "hold" keeps the play pending until
  // settleHeld.
  setPlayback(mode: PlaybackMode): void;
  settleHeld(outcome: "allow" | "refuse"): void;
  // Gesture handlers registered now.
  gestureHandlers(): GestureRegistration[];
  readonly registrationsMade: number;
  // Runs the handlers registered for that type, as a gesture on the page would.
  gesture(type: "pointerdown" | "keydown"): void;
  uninstall(): void;
}

// Installs a recorder as the page's audio, with fresh audio state.
export function installSoundRecorder(): SoundRecorder {
  const attempts: RecordedAttempt[] = [];
  const plays: RecordedPlay[] = [];
  const trials: RecordedPlay[] = [];
  const handlers: { type: string; listener: () => void; capture: boolean }[] = [];
  const held: { start: () => void; refuse: () => void }[] = [];
  let mode: PlaybackMode = "allow";
  let refusals = 0;
  let registrationsMade = 0;

  const port: AudioPort = {
    play(sound, volume, trial) {
      attempts.push({ sound, volume, trial });
      const started = () => (trial ? trials : plays).push({ sound, volume });
      const refused = () => {
        refusals += 1;
        return new Error("sound.play: no audio output");
      };
      if (mode === "refuse") return Promise.reject(refused());
      if (mode === "hold") {
        return new Promise<void>((resolve, reject) => {
          held.push({
            start: () => {
              started();
              resolve();
            },
            refuse: () => reject(refused()),
          });
        });
      }
      started();
      return Promise.resolve();
    },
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
    attempts,
    plays,
    trials,
    get refusals() {
      return refusals;
    },
    setPlayback(next) {
      mode = next;
    },
    settleHeld(outcome) {
      for (const waiting of held.splice(0)) {
        if (outcome === "allow") waiting.start();
        else waiting.refuse();
      }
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
