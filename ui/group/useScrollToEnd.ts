// Brings the end of a list into view after each change of what it shows.
import { type RefObject, useEffect } from "react";

export function useScrollToEnd(endRef: RefObject<HTMLElement | null>, content: unknown): void {
  useEffect(() => {
    // jsdom has no scrolling.
    endRef.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, [endRef, content]);
}
