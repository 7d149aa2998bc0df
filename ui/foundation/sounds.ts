// Sound effects and the one-time audio unlock of a page. The web view plays no media from the
// app's own scheme, so each sound is fetched once and played from a blob URL.
import nudgeUrl from "../../assets/sounds/hello.wav";
import newMessageUrl from "../../assets/sounds/new_msg.wav";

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

// The parts of an audio element the sounds use.
export interface AudioElementLike {
  preload: string;
  volume: number;
  currentTime: number;
  play(): Promise<void>;
  pause(): void;
}

export interface GestureTarget {
  addEventListener(type: string, listener: () => void, options: AddEventListenerOptions): void;
  removeEventListener(type: string, listener: () => void, options: EventListenerOptions): void;
}

// How the sounds reach the page's audio; tests put a recorder in its place.
export interface AudioPort {
  fetchSound(url: string): Promise<Blob>;
  createObjectUrl(blob: Blob): string;
  createAudio(src: string): AudioElementLike;
  gestureTarget(): GestureTarget;
}

export const browserAudioPort: AudioPort = {
  async fetchSound(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return response.blob();
  },
  createObjectUrl: (blob) => URL.createObjectURL(blob),
  createAudio: (src) => new Audio(src),
  gestureTarget: () => window,
};

interface AudioState {
  port: AudioPort;
  audioUnlockInstalled: boolean;
  audioUnlocked: boolean;
  pendingAudioUnlock: Promise<void> | null;
  // Sound URL -> blob URL, once fetched; and the fetches under way.
  playable: Map<string, string>;
  loading: Map<string, Promise<string>>;
  // One element per sound, started again for every play: a new element per play costs the web
  // view a media pipeline each time, and dropping them stalls the page under a burst of messages.
  elements: Map<string, AudioElementLike>;
}

const freshState = (port: AudioPort): AudioState => ({
  port,
  audioUnlockInstalled: false,
  audioUnlocked: false,
  pendingAudioUnlock: null,
  playable: new Map(),
  loading: new Map(),
  elements: new Map(),
});

let state = freshState(browserAudioPort);

// Replaces how this page reaches audio and starts its audio state afresh, as a new page would.
export function setAudioPort(port: AudioPort | undefined): void {
  state = freshState(port ?? browserAudioPort);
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

// A failed fetch is forgotten, so the next play tries again.
function loadPlayable(current: AudioState, url: string): Promise<string> {
  let loading = current.loading.get(url);
  if (!loading) {
    loading = (async () => {
      try {
        const fetched = await current.port.fetchSound(url);
        const objectUrl = current.port.createObjectUrl(new Blob([fetched], { type: "audio/wav" }));
        current.playable.set(url, objectUrl);
        return objectUrl;
      } finally {
        current.loading.delete(url);
      }
    })();
    current.loading.set(url, loading);
  }
  return loading;
}

// Once fetched, an element is made and started in the same turn, inside the user's gesture.
async function startAudio(current: AudioState, url: string, volume: number) {
  const src = current.playable.get(url) ?? (await loadPlayable(current, url));
  let audio = current.elements.get(url);
  if (audio) {
    audio.currentTime = 0;
  } else {
    audio = current.port.createAudio(src);
    audio.preload = "auto";
    current.elements.set(url, audio);
  }
  audio.volume = volume;
  await audio.play();
  return audio;
}

export async function playSoundEffect(name: string, options: PlaySoundOptions = {}): Promise<void> {
  if (!Object.hasOwn(SOUND_URLS, name)) return;
  const url = SOUND_URLS[name as SoundName];
  try {
    await startAudio(state, url, Math.max(0, Math.min(1, options.volume ?? 1)));
  } catch {
    // No sound: refused before the first gesture, missing file or a bad volume.
  }
}

function tryUnlockIn(current: AudioState): Promise<void> {
  if (current.audioUnlocked || current.pendingAudioUnlock) return Promise.resolve();
  const attempt = (async () => {
    try {
      const audio = await startAudio(current, NEW_MESSAGE_SOUND_URL, 0);
      audio.pause();
      audio.currentTime = 0;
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
