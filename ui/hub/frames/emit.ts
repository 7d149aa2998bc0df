// Forwards to one window, started and not waited for.
import { emitToWindow } from "../../foundation";

// False when the emit could not even start; a later failure is only logged when `onFailure` says.
export function forward(
  label: string,
  event: string,
  payload: object,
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
