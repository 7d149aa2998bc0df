// Keeps a box of lines (a chat's conversation, a group chat's lines) scrolled to its newest line.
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

// The quiet after the last scroll event at which a scroll counts as ended.
const SETTLE_MS = 150;

const atEnd = (box: HTMLElement) => box.scrollHeight - box.scrollTop - box.clientHeight <= 1;

// Scrolls the box smoothly to its bottom whenever the value changes. Lines out of view have an
// estimated height until they are drawn, so the bottom moves while the scroll passes them: until
// the user scrolls (also by the scroll bar: up, away from the end), a change in the content's
// height scrolls on to the new bottom.
export function useScrollToBottom(
  box: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
  value: unknown,
): void {
  const pinned = useRef(false);
  // The scroll height last scrolled to: a new line resizes the content too, and needs one scroll.
  const aimedAt = useRef(-1);
  useEffect(() => {
    if (!box.current) return;
    pinned.current = true;
    aimedAt.current = box.current.scrollHeight;
    scrollToEnd(box.current);
  }, [box, value]);
  useEffect(() => {
    const scroller = box.current;
    const inner = content.current;
    if (!scroller || !inner || typeof ResizeObserver !== "function") return;
    const release = () => {
      pinned.current = false;
    };
    // Scrolling to the end only goes down, and a shorter content leaves the box at its end. A move
    // up while the content's height changed is the web view keeping the lines in view as their
    // heights settle, not the user.
    let lastTop = scroller.scrollTop;
    let lastHeight = scroller.scrollHeight;
    let settleTimer: ReturnType<typeof setTimeout> | undefined;
    const onScroll = () => {
      const movedUp = scroller.scrollTop < lastTop;
      if (movedUp && scroller.scrollHeight === lastHeight && !atEnd(scroller)) release();
      lastTop = scroller.scrollTop;
      lastHeight = scroller.scrollHeight;
      // A smooth scroll may end short of a bottom that moved on meanwhile.
      clearTimeout(settleTimer);
      settleTimer = setTimeout(() => {
        if (pinned.current && !atEnd(scroller)) scrollToEnd(scroller);
      }, SETTLE_MS);
    };
    const observer = new ResizeObserver(() => {
      if (!pinned.current || scroller.scrollHeight === aimedAt.current) return;
      aimedAt.current = scroller.scrollHeight;
      scrollToEnd(scroller);
    });
    observer.observe(inner);
    for (const name of USER_SCROLLS) scroller.addEventListener(name, release, { passive: true });
    scroller.addEventListener("scroll", onScroll, { passive: true });
    return () => {
      observer.disconnect();
      clearTimeout(settleTimer);
      for (const name of USER_SCROLLS) scroller.removeEventListener(name, release);
      scroller.removeEventListener("scroll", onScroll);
    };
  }, [box, content]);
}
