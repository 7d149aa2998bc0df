// The window's session, started as soon as the page's code has loaded rather than after the
// view's first render: the main window starts answering while the view is drawn. What the
// session hears before the view takes it over waits for the view.
import { readChatParams } from "./query";
import { type HandlerCall, relayHandlers, type SessionHandlers, startChatSession } from "./session";
import { pageNavigation } from "../contract";

interface EarlySession {
  buddyUserId: number;
  end(): void;
  attach(handlers: () => SessionHandlers): void;
}

let early: EarlySession | undefined;

export function startEarlyChatSession(): void {
  if (early) return;
  const { buddyUserId } = readChatParams();
  const waiting: HandlerCall[] = [];
  let view: (() => SessionHandlers) | undefined;
  let end: () => void;
  try {
    end = startChatSession({
      buddyUserId,
      handlers: relayHandlers((call) => {
        if (view) call(view());
        else waiting.push(call);
      }),
      replaceLocation: (path) => pageNavigation.replace(path),
    });
  } catch {
    // The view starts its own when it mounts, and shows what goes wrong then.
    return;
  }
  early = {
    buddyUserId,
    end,
    attach(handlers) {
      // After the view's commit: the handlers may draw at once, which they cannot inside it.
      queueMicrotask(() => {
        for (let call = waiting.shift(); call; call = waiting.shift()) call(handlers());
        view = handlers;
      });
    },
  };
}

// The early session for this buddy, now passing what it hears to `handlers`; its end is given.
// Undefined when none was started (or it was for another buddy, and is ended).
export function takeEarlyChatSession(
  buddyUserId: number,
  handlers: () => SessionHandlers,
): (() => void) | undefined {
  const session = early;
  early = undefined;
  if (!session) return undefined;
  if (session.buddyUserId !== buddyUserId) {
    session.end();
    return undefined;
  }
  session.attach(handlers);
  return session.end;
}
