// Emitting a window event: only the events of the contract, each with its payload's type, so that
// a name or a field that the receivers do not know does not compile.
// The host's calls straight from their module, not through the foundation's barrel, so that the
// contract's barrel loads three modules of the foundation and no more.
import {
  emitUntypedToAllWindows,
  emitUntypedToWindow,
  MAIN_WINDOW_LABEL,
} from "../foundation/host";
import type { WindowEventName, WindowEvents } from "./windowEvents";

export async function emitToAllWindows<Event extends WindowEventName>(
  event: Event,
  payload: WindowEvents[Event],
): Promise<void> {
  await emitUntypedToAllWindows(event, payload);
}

export async function emitToWindow<Event extends WindowEventName>(
  label: string,
  event: Event,
  payload: WindowEvents[Event],
): Promise<void> {
  await emitUntypedToWindow(label, event, payload);
}

// A request of this page to the main window: the host hands it to the main window's page only,
// so no other window hears what the user does here, whatever it listens for.
export function emitToMainWindow<Event extends WindowEventName>(
  event: Event,
  payload: WindowEvents[Event],
): Promise<void> {
  return emitToWindow(MAIN_WINDOW_LABEL, event, payload);
}

// The same, answering whether the main window's page was handed it: a sender learns whether the
// window it counts on listens, without asking it first.
export async function emitToMainWindowHeard<Event extends WindowEventName>(
  event: Event,
  payload: WindowEvents[Event],
): Promise<boolean> {
  const heardIn = await emitUntypedToWindow(MAIN_WINDOW_LABEL, event, payload);
  return heardIn.includes(MAIN_WINDOW_LABEL);
}

// Whether the main window's page was handed the request: only the main window acts on what the
// user sends, so a request it did not take is lost. A failed emit counts as not taken.
export function emitHeardByMainWindow<Event extends WindowEventName>(
  event: Event,
  payload: WindowEvents[Event],
): Promise<boolean> {
  return emitToMainWindowHeard(event, payload).catch(() => false);
}
