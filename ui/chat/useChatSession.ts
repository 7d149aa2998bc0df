import { useEffect, useRef } from "react";

import { pageLocation } from "./pageLocation";
import { type SessionHandlers, startChatSession } from "./session";

// Runs the window's session while the view lives; the handlers may change from render to render.
export function useChatSession(buddyUserId: number, handlers: SessionHandlers): void {
  const handlersRef = useRef(handlers);
  useEffect(() => {
    handlersRef.current = handlers;
  });
  useEffect(() => {
    const current = handlersRef;
    const proxy: SessionHandlers = {
      setLoggedIn: (loggedIn) => current.current.setLoggedIn(loggedIn),
      languageChanged: (lang) => current.current.languageChanged(lang),
      cachedMessages: (messages) => current.current.cachedMessages(messages),
      history: (batch) => current.current.history(batch),
      received: (payload) => current.current.received(payload),
      presence: (presence) => current.current.presence(presence),
      typing: (isTyping) => current.current.typing(isTyping),
      nudged: () => current.current.nudged(),
      chatError: (message) => current.current.chatError(message),
      leftPage: () => current.current.leftPage(),
      listening: () => current.current.listening(),
    };
    return startChatSession({
      buddyUserId,
      handlers: proxy,
      replaceLocation: (path) => pageLocation.replace(path),
    });
  }, [buddyUserId]);
}
