// The short notice at the bottom right.
import { TOAST_MS } from "./constants";
import type { MainWindowHub } from "./hubTypes";

// A second notice replaces the first at once and stays TOAST_MS from its own start.
export function showToast(hub: Pick<MainWindowHub, "set" | "refs">, text: string): void {
  const { toastTimerRef } = hub.refs;
  hub.set.setToastText(text);
  if (toastTimerRef.current !== null) clearTimeout(toastTimerRef.current);
  toastTimerRef.current = setTimeout(() => {
    toastTimerRef.current = null;
    hub.set.setToastText(null);
  }, TOAST_MS);
}
