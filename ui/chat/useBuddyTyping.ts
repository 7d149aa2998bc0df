// The buddy's typing notice as the view shows it.
import { useEffect, useState } from "react";

import { createTypingIndicator, type TypingIndicator } from "./typing";

// Whether the "is typing" row shows, and what drives it.
export function useBuddyTyping(): [boolean, TypingIndicator] {
  const [buddyTyping, setBuddyTyping] = useState(false);
  const [indicator] = useState(() => createTypingIndicator(setBuddyTyping));
  useEffect(() => () => indicator.dispose(), [indicator]);
  return [buddyTyping, indicator];
}
