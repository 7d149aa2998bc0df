// What the chat window does with the main window's events for this conversation.
import { useRef } from "react";
import { flushSync } from "react-dom";

import { normalizeLanguage, setActiveLanguage, useTranslator } from "../foundation";
import { appendCachedMessages, type ChatMessage, mergeHistoryBatch } from "./messages";
import { receiveMessage } from "./receive";
import type { BuddyPresence } from "./session";
import type { TypingIndicator, TypingNotifier } from "./typing";
import { useChatSession } from "./useChatSession";
import {
  CHAT_READ_EVENT,
  CLEAR_CACHED_MESSAGES_EVENT,
  emitToMainWindow,
  type WindowEventName,
  type WindowEvents,
} from "../contract";

const emit = <Event extends WindowEventName>(event: Event, payload: WindowEvents[Event]) => {
  emitToMainWindow(event, payload).catch(() => undefined);
};

interface ChatEventOptions {
  buddyUserId: number;
  buddyName: string;
  change(update: (current: ChatMessage[]) => ChatMessage[]): ChatMessage[];
  typing: TypingNotifier;
  typingIndicator: TypingIndicator;
  receiveNudge(): void;
  setLoggedIn(loggedIn: boolean): void;
  setPresence(presence: BuddyPresence): void;
  setError(text: string): void;
  setListening(listening: boolean): void;
}

// What the window does with the main window's events, for the life of the view.
export function useChatEvents(options: ChatEventOptions): void {
  const t = useTranslator();
  const cachedReceived = useRef(false);
  const { buddyUserId, buddyName, change, typingIndicator } = options;
  const buddy = { buddyUserId };

  useChatSession(buddyUserId, {
    setLoggedIn: options.setLoggedIn,
    languageChanged(lang) {
      try {
        setActiveLanguage(normalizeLanguage(lang));
      } catch {
        // the texts stay as they are
      }
    },
    cachedMessages(messages) {
      cachedReceived.current = true;
      change((current) => appendCachedMessages(current, buddyUserId, messages, Date.now()));
      emit(CLEAR_CACHED_MESSAGES_EVENT, buddy);
      emit(CHAT_READ_EVENT, buddy);
    },
    history(batch) {
      const context = { buddyUserId, buddyName, now: Date.now() };
      // The window's first lines, drawn now rather than behind the main window's queued updates.
      flushSync(() => change((current) => mergeHistoryBatch(current, batch, context)));
    },
    received(payload) {
      let accepted = false;
      // Drawn now, with the typing row cleared in the same update: the line need not wait for
      // the other windows' updates queued in this web process.
      flushSync(() => {
        change((current) => {
          const reception = receiveMessage(current, payload, buddyUserId, Date.now());
          accepted = reception.kind !== "ignored";
          return reception.kind === "added" ? reception.lines : current;
        });
        if (accepted) typingIndicator.hide();
      });
      if (!accepted) return;
      if (cachedReceived.current) emit(CLEAR_CACHED_MESSAGES_EVENT, buddy);
      emit(CHAT_READ_EVENT, buddy);
    },
    presence: options.setPresence,
    typing: (isTyping) => typingIndicator.update(isTyping),
    nudged: options.receiveNudge,
    chatError: (message) => options.setError(message || t("chat.chatError")),
    leftPage: () => options.typing.stop(),
    listening: () => options.setListening(true),
  });
}
