// Closes a popup when the user presses outside it.
import { type RefObject, useEffect } from "react";

// While active, a mouse press outside the element calls onOutside.
export function useOutsidePress(
  ref: RefObject<HTMLElement | null>,
  active: boolean,
  onOutside: () => void,
): void {
  useEffect(() => {
    if (!active) return;
    const onPress = (event: MouseEvent) => {
      const inside = event.target instanceof Node && ref.current?.contains(event.target);
      if (!inside) onOutside();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [ref, active, onOutside]);
}
