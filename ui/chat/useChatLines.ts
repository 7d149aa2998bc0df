// The conversation's lines as view state.
import { useCallback, useRef, useState } from "react";

import type { ChatMessage } from "./messages";

// The conversation, with a mirror that every change is computed from, so that lines arriving
// close together never lose each other.
export function useChatLines() {
  const [lines, setLines] = useState<ChatMessage[]>([]);
  const linesRef = useRef<ChatMessage[]>([]);
  const change = useCallback((update: (current: ChatMessage[]) => ChatMessage[]): ChatMessage[] => {
    const next = update(linesRef.current);
    if (next !== linesRef.current) {
      linesRef.current = next;
      setLines(next);
    }
    return next;
  }, []);
  return { lines, linesRef, change };
}
