// What a page can ask of the host, as one interface: the real bridge and the test fakes both
// implement it.

export interface WindowHandle {
  readonly label: string;
}

// One delivered event, with the label of the window that sent it as the host knows it (never
// as the sender says), or null for the host's own events.
export interface EventRecord<T = unknown> {
  event: string;
  payload: T;
  id: number;
  sender: string | null;
}

export type EventHandler<T = unknown> = (record: EventRecord<T>) => void;
export type StopListening = () => void;

export interface ListenOptions {
  // Only events sent to all windows and events addressed to this label reach the handler.
  target?: string;
}

export interface PageWindowOptions {
  title: string;
  url: string;
  width: number;
  height: number;
  resizable: boolean;
  minWidth?: number;
  minHeight?: number;
}

export type AttentionKind = "critical" | null;

export interface HostBackend {
  currentLabel(): string;
  // True once a call went unanswered because the host has ended: this page is about to go too.
  hasEnded(): boolean;
  invokeHostCommand(name: string, args: Record<string, unknown>): Promise<unknown>;
  // Both answer the labels of the windows whose pages were handed the event.
  emitToAllWindows(event: string, payload: unknown): Promise<readonly string[]>;
  emitToWindow(label: string, event: string, payload: unknown): Promise<readonly string[]>;
  listenEvent(event: string, handler: EventHandler, options: ListenOptions): Promise<StopListening>;
  allWindows(): Promise<string[]>;
  openPageWindow(label: string, options: PageWindowOptions): void;
  showWindow(label: string): Promise<void>;
  focusWindow(label: string): Promise<void>;
  closeWindow(label: string): Promise<void>;
  destroyWindow(label: string): Promise<void>;
  isWindowFocused(label: string): Promise<boolean>;
  requestWindowAttention(label: string, kind: AttentionKind): Promise<void>;
  resolveAppDataDir(): Promise<string>;
  joinPath(segments: string[]): Promise<string>;
  fileExists(path: string): Promise<boolean>;
  createDirectory(path: string, options: { recursive: true }): Promise<void>;
  readFileText(path: string): Promise<string>;
  writeFileText(path: string, text: string): Promise<void>;
  writeFileBytes(path: string, bytes: Uint8Array): Promise<void>;
  // Plays one of the application's embedded sounds (its page path), volume 0 to 1; a trial stops
  // as soon as it has started. Settles once the sound is heard.
  playSound(src: string, volume: number, trial: boolean): Promise<void>;
}

export const MAIN_WINDOW_LABEL = "main";

// Events the host itself sends to a window about that window. Pages cannot send these names.
export const WINDOW_FOCUS_EVENT = "host:window-focus";
export const WINDOW_CLOSE_REQUESTED_EVENT = "host:close-requested";
// A picture the user pasted from the system clipboard: {type, base64}. The web view's own paste
// carries none, so the host reads it and hands it to the page that listens for it.
export const PASTED_PICTURE_EVENT = "host:pasted-picture";
export const HOST_EVENT_PREFIX = "host:";
// A page holds at most this many listeners; the host refuses more.
export const MAX_LISTENERS_PER_PAGE = 1_000;
