// Brings the end of a list into view after each change of what it shows.
import { type RefObject, useEffect } from "react";

// The user's own scrolling: from then on the list stays where the user puts it.
const USER_SCROLLS = ["wheel", "touchstart", "pointerdown", "keydown"] as const;

// The newest line may still change its height once in view (the parts of a long text get their
// real height only when drawn, and may lose it again), which leaves the end out of view: until
// the user scrolls, each such change brings the end into view again.
export function useScrollToEnd(endRef: RefObject<HTMLElement | null>, content: unknown): void {
  useEffect(() => {
    const end = endRef.current;
    // jsdom has no scrolling.
    const scroll = () => end?.scrollIntoView?.({ behavior: "smooth", block: "end" });
    scroll();
    const newest = end?.previousElementSibling;
    const list = end?.parentElement;
    if (!newest || !list || typeof ResizeObserver !== "function") return;
    let height: number | undefined;
    const observer = new ResizeObserver(([entry]) => {
      const now = entry?.contentRect.height;
      if (height !== undefined && now !== height) scroll();
      height = now;
    });
    observer.observe(newest);
    const stop = () => observer.disconnect();
    for (const name of USER_SCROLLS) list.addEventListener(name, stop, { passive: true });
    return () => {
      observer.disconnect();
      for (const name of USER_SCROLLS) list.removeEventListener(name, stop);
    };
  }, [endRef, content]);
}
