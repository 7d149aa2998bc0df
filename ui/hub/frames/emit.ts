// Forwards to one window, started and not waited for.
import { emitToWindow, type WindowEventName, type WindowEvents } from "../../contract";

// False when the emit could not even start; a later failure is only logged when `onFailure` says.
export function forward<Event extends WindowEventName>(
  label: string,
  event: Event,
  payload: WindowEvents[Event],
  onFailure?: (err: unknown) => void,
): boolean {
  try {
    emitToWindow(label, event, payload).catch((err: unknown) => onFailure?.(err));
    return true;
  } catch (err) {
    onFailure?.(err);
    return false;
  }
}
