// Sound effects and the one-time audio unlock of a page. The host plays the embedded sounds
// itself: a page holds no media of its own, since a media pipeline torn down while it starts
// (a window closed a moment after it opened) can hang the web view of every window.
import nudgeUrl from "../../assets/sounds/hello.wav";
import newMessageUrl from "../../assets/sounds/new_msg.wav";
import { playHostSound } from "./host";

export const NEW_MESSAGE_SOUND_URL: string = newMessageUrl;
export const NUDGE_SOUND_URL: string = nudgeUrl;

export type SoundName = "new_message" | "nudge";

export const SOUND_URLS: Readonly<Record<SoundName, string>> = {
  new_message: NEW_MESSAGE_SOUND_URL,
  nudge: NUDGE_SOUND_URL,
};

export interface PlaySoundOptions {
  volume?: number;
}

export interface GestureTarget {
  addEventListener(type: string, listener: () => void, options: AddEventListenerOptions): void;
  removeEventListener(type: string, listener: () => void, options: EventListenerOptions): void;
}

// How the sounds are played; tests put a recorder in its place. Every play is a stream of its
// own, so two sounds started close together overlap. `play` settles once the sound is heard; a
// trial stops as soon as it has started.
export interface AudioPort {
  play(sound: string, volume: number, trial: boolean): Promise<void>;
  gestureTarget(): GestureTarget;
}

export const hostAudioPort: AudioPort = {
  play: playHostSound,
  gestureTarget: () => window,
};

interface AudioState {
  port: AudioPort;
  audioUnlockInstalled: boolean;
  audioUnlocked: boolean;
  pendingAudioUnlock: Promise<void> | null;
}

const freshState = (port: AudioPort): AudioState => ({
  port,
  audioUnlockInstalled: false,
  audioUnlocked: false,
  pendingAudioUnlock: null,
});

let state = freshState(hostAudioPort);

// Replaces how this page plays sounds and starts its audio state afresh, as a new page would.
export function setAudioPort(port: AudioPort | undefined): void {
  state = freshState(port ?? hostAudioPort);
}

export function audioState(): {
  audioUnlockInstalled: boolean;
  audioUnlocked: boolean;
  pending: boolean;
} {
  return {
    audioUnlockInstalled: state.audioUnlockInstalled,
    audioUnlocked: state.audioUnlocked,
    pending: state.pendingAudioUnlock !== null,
  };
}

// Clamped to 0 to 1; none for a volume that is not a number, which plays nothing (the host
// refuses it too: a NaN reaches it as null).
function soundVolume(volume: unknown = 1): number | null {
  if (typeof volume !== "number" || Number.isNaN(volume)) return null;
  return Math.max(0, Math.min(1, volume));
}

export async function playSoundEffect(name: string, options: PlaySoundOptions = {}): Promise<void> {
  if (!Object.hasOwn(SOUND_URLS, name)) return;
  const url = SOUND_URLS[name as SoundName];
  const volume = soundVolume(options.volume);
  if (volume === null) return;
  try {
    await state.port.play(url, volume, false);
  } catch {
    // No sound: no audio output, a bad volume, or too many sounds at once.
  }
}

function tryUnlockIn(current: AudioState): Promise<void> {
  if (current.audioUnlocked || current.pendingAudioUnlock) return Promise.resolve();
  const attempt = (async () => {
    try {
      await current.port.play(NEW_MESSAGE_SOUND_URL, 0, true);
      current.audioUnlocked = true;
    } catch {
      // Refused: the next gesture tries again.
    } finally {
      current.pendingAudioUnlock = null;
    }
  })();
  // The attempt always ends in a later turn, so it is stored before it clears itself.
  current.pendingAudioUnlock = attempt;
  return attempt;
}

// A muted trial playback; once one has started, this page may play sound.
export function tryUnlockAudio(): Promise<void> {
  return tryUnlockIn(state);
}

const CAPTURE = { capture: true } as const;

export function unlockAudio(): void {
  const current = state;
  if (current.audioUnlockInstalled) return;
  current.audioUnlockInstalled = true;
  const target = current.port.gestureTarget();
  const onGesture = () => {
    void tryUnlockIn(current);
    if (current.audioUnlocked) {
      target.removeEventListener("pointerdown", onGesture, CAPTURE);
      target.removeEventListener("keydown", onGesture, CAPTURE);
    }
  };
  target.addEventListener("pointerdown", onGesture, CAPTURE);
  target.addEventListener("keydown", onGesture, CAPTURE);
  void tryUnlockIn(current);
}
