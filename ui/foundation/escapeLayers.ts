// Escape closes the topmost of what is open over a window's content, a dialog or a popup, as on
// every desktop. Each registers while it is open; the one opened last is on top. A layer that
// Escape must not close (a dialog that ends only by its own buttons) still registers, so that
// Escape does not close what lies under it either.
import { useEffect, useLayoutEffect, useRef } from "react";

interface EscapeLayer {
  escape(): void;
}

const layers: EscapeLayer[] = [];

function onKeyDown(event: KeyboardEvent): void {
  // A field that takes Escape itself, and an input method's composition, come first.
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing) return;
  const top = layers.at(-1);
  if (top === undefined) return;
  event.preventDefault();
  top.escape();
}

// Puts a layer on top; gives the function that takes it away again.
export function pushEscapeLayer(escape: () => void): () => void {
  const layer: EscapeLayer = { escape };
  if (layers.length === 0) document.addEventListener("keydown", onKeyDown);
  layers.push(layer);
  return () => {
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    if (layers.length === 0) document.removeEventListener("keydown", onKeyDown);
  };
}

// While `open`, the view is a layer that Escape closes with `onEscape`; without `onEscape`, a
// layer that Escape leaves open.
export function useEscapeLayer(open: boolean, onEscape?: () => void): void {
  const latest = useRef(onEscape);
  useLayoutEffect(() => {
    latest.current = onEscape;
  });
  useEffect(() => {
    if (!open) return;
    return pushEscapeLayer(() => latest.current?.());
  }, [open]);
}
