// Runs the chat session (listeners, read marks, presence requests) while the view lives.
import { useEffect, useLayoutEffect, useRef } from "react";

import { takeEarlyChatSession } from "./earlySession";
import { relayHandlers, type SessionHandlers, startChatSession } from "./session";
import { pageNavigation } from "../contract";

// Runs the window's session while the view lives; the handlers may change from render to render.
// The session starts before the first paint (or already did, as the page's code loaded), so that
// the main window answers while the window is drawn; it ends with the view's other effects, after
// the ones declared before it.
export function useChatSession(buddyUserId: number, handlers: SessionHandlers): void {
  const handlersRef = useRef(handlers);
  const endRef = useRef<() => void>(undefined);
  useLayoutEffect(() => {
    handlersRef.current = handlers;
  });
  useLayoutEffect(() => {
    const current = () => handlersRef.current;
    endRef.current =
      takeEarlyChatSession(buddyUserId, current) ??
      startChatSession({
        buddyUserId,
        handlers: relayHandlers((call) => call(current())),
        replaceLocation: (path) => pageNavigation.replace(path),
      });
  }, [buddyUserId]);
  useEffect(() => {
    // Runs after the layout effect of the same commit, so it holds that session's end.
    const end = endRef.current;
    return () => end?.();
  }, [buddyUserId]);
}
