// Tells the main window while the user types to this buddy.
import { useEffect, useState } from "react";

import { createTypingNotifier, type TypingNotifier } from "./typing";
import { CHAT_TYPING_EVENT, emitToMainWindow } from "../contract";

// The user's own typing notice to the buddy; it ends at teardown.
export function useTypingNotice(buddyUserId: number): TypingNotifier {
  const [notifier] = useState(() =>
    createTypingNotifier((isTyping) => {
      if (buddyUserId === 0) return;
      emitToMainWindow(CHAT_TYPING_EVENT, { toUserId: buddyUserId, isTyping }).catch(
        () => undefined,
      );
    }),
  );
  useEffect(() => () => notifier.stop(), [notifier]);
  return notifier;
}
