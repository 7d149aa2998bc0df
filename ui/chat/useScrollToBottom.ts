import { type RefObject, useEffect, useRef } from "react";

function scrollToEnd(box: HTMLElement): void {
  if (typeof box.scrollTo !== "function") {
    box.scrollTop = box.scrollHeight;
    return;
  }
  box.scrollTo({ top: box.scrollHeight, behavior: "smooth" });
}

// The user's own scrolling: from then on the box stays where the user puts it.
const USER_SCROLLS = ["wheel", "touchstart", "pointerdown", "keydown"] as const;

// Scrolls the box smoothly to its bottom whenever the value changes. Lines out of view have an
// estimated height until they are drawn, so the bottom moves while the scroll passes them: until
// the user scrolls, a change in the content's height scrolls on to the new bottom.
export function useScrollToBottom(
  box: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
  value: unknown,
): void {
  const pinned = useRef(false);
  useEffect(() => {
    if (!box.current) return;
    pinned.current = true;
    scrollToEnd(box.current);
  }, [box, value]);
  useEffect(() => {
    const scroller = box.current;
    const inner = content.current;
    if (!scroller || !inner || typeof ResizeObserver !== "function") return;
    const release = () => {
      pinned.current = false;
    };
    const observer = new ResizeObserver(() => {
      if (pinned.current) scrollToEnd(scroller);
    });
    observer.observe(inner);
    for (const name of USER_SCROLLS) scroller.addEventListener(name, release, { passive: true });
    return () => {
      observer.disconnect();
      for (const name of USER_SCROLLS) scroller.removeEventListener(name, release);
    };
  }, [box, content]);
}
