import { useEffect, useLayoutEffect, useRef } from "react";

import { pageLocation } from "./pageLocation";
import { type SessionHandlers, startChatSession } from "./session";

// Runs the window's session while the view lives; the handlers may change from render to render.
// The session starts before the first paint, so that the main window answers while the window is
// drawn; it ends with the view's other effects, after the ones declared before it.
export function useChatSession(buddyUserId: number, handlers: SessionHandlers): void {
  const handlersRef = useRef(handlers);
  const endRef = useRef<() => void>(undefined);
  useLayoutEffect(() => {
    handlersRef.current = handlers;
  });
  useLayoutEffect(() => {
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
    endRef.current = startChatSession({
      buddyUserId,
      handlers: proxy,
      replaceLocation: (path) => pageLocation.replace(path),
    });
  }, [buddyUserId]);
  useEffect(() => {
    // Runs after the layout effect of the same commit, so it holds that session's end.
    const end = endRef.current;
    return () => end?.();
  }, [buddyUserId]);
}
