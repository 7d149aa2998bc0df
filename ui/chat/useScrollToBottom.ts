import { type RefObject, useEffect } from "react";

// Scrolls the box smoothly to its bottom whenever the value changes.
export function useScrollToBottom(ref: RefObject<HTMLElement | null>, value: unknown): void {
  useEffect(() => {
    const box = ref.current;
    if (!box) return;
    if (typeof box.scrollTo !== "function") {
      box.scrollTop = box.scrollHeight;
      return;
    }
    box.scrollTo({ top: box.scrollHeight, behavior: "smooth" });
  }, [ref, value]);
}
