// The one module through which pages reach the host. Everything else calls these typed functions;
// tests install a fake backend with `installHostBackend`.
import { bridgeBackend } from "./hostBridge";
import {
  type AttentionKind,
  type EventHandler,
  type EventRecord,
  type HostBackend,
  type ListenOptions,
  MAIN_WINDOW_LABEL,
  PASTED_PICTURE_EVENT,
  type PageWindowOptions,
  type StopListening,
  WINDOW_CLOSE_REQUESTED_EVENT,
  WINDOW_FOCUS_EVENT,
  type WindowHandle,
} from "./hostTypes";

export { MAIN_WINDOW_LABEL } from "./hostTypes";
export type {
  AttentionKind,
  EventHandler,
  EventRecord,
  HostBackend,
  ListenOptions,
  PageWindowOptions,
  StopListening,
  WindowHandle,
} from "./hostTypes";

let installed: HostBackend | undefined;

export function installHostBackend(backend: HostBackend | undefined): void {
  installed = backend;
}

function host(): HostBackend {
  return installed ?? bridgeBackend;
}

// The backend calls go to now: what a page learnt of its host holds while this stays the same.
export const currentHostBackend = (): object => host();

const handle = (label: string): WindowHandle => ({ label });

export function hostHasEnded(): boolean {
  return host().hasEnded();
}

export function invokeHostCommand<T = unknown>(
  name: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return host().invokeHostCommand(name, args) as Promise<T>;
}

// Any event name with any payload: pages emit through ui/contract's emitters, which take only the
// window events with their payloads' types (the lint keeps these two for the contract and the
// platform adapter). The labels of the windows whose page was handed the event; the callers
// await it inside an async function, so that a backend that throws at once rejects instead.
export function emitUntypedToAllWindows(
  event: string,
  payload: unknown,
): Promise<readonly string[]> {
  return host().emitToAllWindows(event, payload ?? null);
}

export function emitUntypedToWindow(
  label: string,
  event: string,
  payload: unknown,
): Promise<readonly string[]> {
  return host().emitToWindow(label, event, payload ?? null);
}

export function listenEvent<T = unknown>(
  event: string,
  handler: EventHandler<T>,
  options: ListenOptions = {},
): Promise<StopListening> {
  return host().listenEvent(event, handler as EventHandler, options);
}

export function currentWindow(): WindowHandle {
  return handle(host().currentLabel());
}

export async function allWindows(): Promise<WindowHandle[]> {
  return (await host().allWindows()).map(handle);
}

export async function findWindow(label: string): Promise<WindowHandle | null> {
  return (await host().allWindows()).includes(label) ? handle(label) : null;
}

// The window opens asynchronously; a failure (such as a label in use) is not reported.
export function openPageWindow(label: string, options: PageWindowOptions): WindowHandle {
  host().openPageWindow(label, options);
  return handle(label);
}

export const showWindow = (window: WindowHandle) => host().showWindow(window.label);
export const focusWindow = (window: WindowHandle) => host().focusWindow(window.label);
export const closeWindow = (window: WindowHandle) => host().closeWindow(window.label);
export const destroyWindow = (window: WindowHandle) => host().destroyWindow(window.label);
export const isWindowFocused = (window: WindowHandle) => host().isWindowFocused(window.label);

export function requestWindowAttention(
  window: WindowHandle,
  kind: AttentionKind = null,
): Promise<void> {
  return host().requestWindowAttention(window.label, kind);
}

// The host's own events about a window come from the host, never from a page.
const fromHost = (record: EventRecord) => record.sender === null;

// Whether the main window sent the event: the other windows take their conversations from it only.
export const fromMainWindow = (record: EventRecord): boolean => record.sender === MAIN_WINDOW_LABEL;

export function watchWindowFocus(
  window: WindowHandle,
  handler: (focused: boolean) => void,
): Promise<StopListening> {
  return listenEvent<unknown>(
    WINDOW_FOCUS_EVENT,
    (record) => {
      if (fromHost(record)) handler(record.payload === true);
    },
    { target: window.label },
  );
}

export interface PastedPicture {
  type: string;
  bytes: Uint8Array<ArrayBuffer>;
}

function pastedPicture(payload: unknown): PastedPicture | undefined {
  if (typeof payload !== "object" || payload === null) return undefined;
  const { type, base64 } = payload as Record<string, unknown>;
  if (typeof type !== "string" || !type.startsWith("image/") || typeof base64 !== "string") {
    return undefined;
  }
  try {
    return { type, bytes: Uint8Array.from(atob(base64), (char) => char.charCodeAt(0)) };
  } catch {
    return undefined;
  }
}

// While registered, the pictures the user pastes into the window from the system clipboard.
export function watchPastedPictures(
  window: WindowHandle,
  handler: (picture: PastedPicture) => void,
): Promise<StopListening> {
  return listenEvent<unknown>(
    PASTED_PICTURE_EVENT,
    (record) => {
      const picture = fromHost(record) ? pastedPicture(record.payload) : undefined;
      if (picture) handler(picture);
    },
    { target: window.label },
  );
}

// While registered, a close request runs the handler and then destroys the window.
export function watchCloseRequest(
  window: WindowHandle,
  handler: () => void | Promise<void>,
): Promise<StopListening> {
  return listenEvent(
    WINDOW_CLOSE_REQUESTED_EVENT,
    (record) => {
      if (!fromHost(record)) return;
      void (async () => {
        try {
          await handler();
        } finally {
          await destroyWindow(window).catch(() => undefined);
        }
      })();
    },
    { target: window.label },
  );
}

export const resolveAppDataDir = () => host().resolveAppDataDir();
export const joinPath = (...segments: string[]) => host().joinPath(segments);
export const fileExists = (path: string) => host().fileExists(path);
export const createDirectory = (path: string, options: { recursive: true } = { recursive: true }) =>
  host().createDirectory(path, options);
export const readFileText = (path: string) => host().readFileText(path);
export const writeFileText = (path: string, text: string) => host().writeFileText(path, text);
export const writeFileBytes = (path: string, bytes: Uint8Array) =>
  host().writeFileBytes(path, bytes);
export const playHostSound = (src: string, volume: number, trial = false) =>
  host().playSound(src, volume, trial);
