// The window's life with the main window: start-up, the events it hears and sends, teardown.
import {
  currentWindow,
  fromMainWindow,
  listenEvent,
  type StopListening,
  unlockAudio,
  watchWindowFocus,
} from "../foundation";
import { clearToken, hasSessionToken } from "./serviceCalls";
import {
  ACTIVITY_CLEAR_EVENT,
  type AnyObject,
  asNumber,
  asText,
  CACHED_MESSAGES_EVENT,
  CHAT_CLOSED_EVENT,
  CHAT_ERROR_EVENT,
  CHAT_HISTORY_EVENT,
  CHAT_READ_EVENT,
  CHAT_RECV_EVENT,
  chatLabel,
  collectListenerStops,
  emitToMainWindow,
  eventPayload,
  type HeardPayload,
  LANGUAGE_CHANGED_EVENT,
  NUDGE_RECV_EVENT,
  PRESENCE_REQUEST_EVENT,
  PRESENCE_UPDATE_EVENT,
  type PresencePayload,
  receiverTable,
  REQUEST_CACHED_MESSAGES_EVENT,
  REQUEST_CHAT_HISTORY_EVENT,
  TYPING_UPDATE_EVENT,
  USER_ACTIVE_EVENT,
  type WindowEventName,
  type WindowEvents,
} from "../contract";

export const TOKEN_RECHECK_MS = 1_500;
export const PRESENCE_REFRESH_MS = 10_000;
export const ACTIVITY_THROTTLE_MS = 1_500;
export const HISTORY_LIMIT = 250;

export type BuddyPresence = Omit<PresencePayload, "userId">;

// What the window does with what it hears; each is called only for this window's buddy.
export interface SessionHandlers {
  setLoggedIn(loggedIn: boolean): void;
  languageChanged(lang: string): void;
  cachedMessages(messages: unknown): void;
  history(batch: HeardPayload<"chat:history">): void;
  // Every "chat:recv" heard; the handler checks the sender itself, after its first log line.
  received(payload: HeardPayload<"chat:recv">): void;
  presence(presence: BuddyPresence): void;
  typing(isTyping: boolean): void;
  nudged(): void;
  chatError(message: string): void;
  // The page lost the focus or was hidden.
  leftPage(): void;
  // The conversation's listeners are all registered.
  listening(): void;
}

// One call of a handler, to make on whichever handlers are current when it is made.
export type HandlerCall = (handlers: SessionHandlers) => void;

// Handlers that hand each call to `pass` instead of running it.
export function relayHandlers(pass: (call: HandlerCall) => void): SessionHandlers {
  return {
    setLoggedIn: (loggedIn) => pass((h) => h.setLoggedIn(loggedIn)),
    languageChanged: (lang) => pass((h) => h.languageChanged(lang)),
    cachedMessages: (messages) => pass((h) => h.cachedMessages(messages)),
    history: (batch) => pass((h) => h.history(batch)),
    received: (payload) => pass((h) => h.received(payload)),
    presence: (presence) => pass((h) => h.presence(presence)),
    typing: (isTyping) => pass((h) => h.typing(isTyping)),
    nudged: () => pass((h) => h.nudged()),
    chatError: (message) => pass((h) => h.chatError(message)),
    leftPage: () => pass((h) => h.leftPage()),
    listening: () => pass((h) => h.listening()),
  };
}

export interface SessionOptions {
  buddyUserId: number;
  handlers: SessionHandlers;
  replaceLocation(path: string): void;
  // The page's window, for focus, visibility and input events.
  page?: Window;
}

// Every request goes to the main window alone: no other window hears what the user does here.
const emit = <Event extends WindowEventName>(event: Event, payload: WindowEvents[Event]) => {
  emitToMainWindow(event, payload).catch(() => undefined);
};

export function readPresence(payload: HeardPayload<"presence:update">): BuddyPresence {
  return {
    state: asText(payload.state) || "online",
    note: asText(payload.note),
    nowPlaying: asText(payload.nowPlaying),
    avatarVersion: asNumber(payload.avatarVersion),
  };
}

const hasNoSender = (payload: HeardPayload<"nudge:recv">) =>
  payload.fromUserId === undefined || payload.fromUserId === null;

export type ConversationListener = readonly [
  event: WindowEventName,
  handle: (payload: AnyObject) => void,
];

// Each listener reads the payload of its own event.
const conversationTable = receiverTable<
  { [Event in WindowEventName]: (payload: HeardPayload<Event>) => void },
  ConversationListener[1]
>();

// The seven listeners of the conversation, in the order they are registered.
export function conversationListeners(
  buddyUserId: number,
  handlers: SessionHandlers,
): ConversationListener[] {
  const isBuddy = (value: unknown) => asNumber(value) === buddyUserId;
  return conversationTable([
    [
      CACHED_MESSAGES_EVENT,
      (p) => {
        if (isBuddy(p.buddyUserId)) handlers.cachedMessages(p.messages);
      },
    ],
    [
      CHAT_HISTORY_EVENT,
      (p) => {
        if (isBuddy(p.buddyUserId) && Array.isArray(p.messages) && p.messages.length > 0) {
          handlers.history(p);
        }
      },
    ],
    [CHAT_RECV_EVENT, (p) => handlers.received(p)],
    [
      PRESENCE_UPDATE_EVENT,
      (p) => {
        if (isBuddy(p.userId)) handlers.presence(readPresence(p));
      },
    ],
    [
      TYPING_UPDATE_EVENT,
      (p) => {
        if (isBuddy(p.fromUserId)) handlers.typing(p.isTyping === true);
      },
    ],
    [
      NUDGE_RECV_EVENT,
      (p) => {
        if (hasNoSender(p) || isBuddy(p.fromUserId)) handlers.nudged();
      },
    ],
    [CHAT_ERROR_EVENT, (p) => handlers.chatError(asText(p.message))],
  ]);
}

// Registrations sent together, which the host takes in their order: the end is as if each had
// waited for the one before. Once one fails, the later ones are undone and its error is thrown.
export async function registerInOrder(
  registrations: readonly Promise<StopListening>[],
  keep: (stop: StopListening) => void,
): Promise<void> {
  const outcomes = await Promise.allSettled(registrations);
  let failure: PromiseRejectedResult | undefined;
  for (const outcome of outcomes) {
    if (outcome.status === "rejected") failure ??= outcome;
    else if (failure) outcome.value();
    else keep(outcome.value);
  }
  if (failure) throw failure.reason as Error;
}

// Starts the window's session and gives the function that ends it.
export function startChatSession({
  buddyUserId,
  handlers,
  replaceLocation,
  page = window,
}: SessionOptions): () => void {
  const listeners = collectListenerStops();
  const { keep } = listeners;
  const cleanups: (() => void)[] = [];

  unlockAudio();

  watchWindowFocus(currentWindow(), (focused) => {
    if (focused) emit(ACTIVITY_CLEAR_EVENT, null);
    else handlers.leftPage();
  }).then(keep, () => undefined);

  const onLeave = () => handlers.leftPage();
  const onHidden = () => {
    if (page.document.visibilityState === "hidden") handlers.leftPage();
  };
  page.addEventListener("blur", onLeave);
  page.document.addEventListener("visibilitychange", onHidden);
  cleanups.push(() => {
    page.removeEventListener("blur", onLeave);
    page.document.removeEventListener("visibilitychange", onHidden);
  });

  const end = () => {
    listeners.stopAll();
    cleanups.splice(0).forEach((cleanup) => cleanup());
  };

  if (!hasSessionToken()) {
    handlers.setLoggedIn(false);
    clearToken();
    replaceLocation("/");
    return end;
  }
  handlers.setLoggedIn(true);

  const recheck = setInterval(() => handlers.setLoggedIn(hasSessionToken()), TOKEN_RECHECK_MS);
  cleanups.push(() => clearInterval(recheck));

  void (async () => {
    try {
      keep(
        await listenEvent(LANGUAGE_CHANGED_EVENT, (record) => {
          if (!fromMainWindow(record)) return;
          const payload: HeardPayload<"i18n:changed"> = eventPayload(record);
          handlers.languageChanged(asText(payload.lang));
        }),
      );
    } catch {
      // the window keeps its language
    }
  })();

  if (buddyUserId === 0) return end;

  const buddy = { buddyUserId };
  let lastActiveAt = 0;
  const noteChatActivity = () => {
    const now = Date.now();
    if (now - lastActiveAt < ACTIVITY_THROTTLE_MS) return;
    lastActiveAt = now;
    emit(USER_ACTIVE_EVENT, { ts: now });
  };
  const requestBuddyPresence = () => emit(PRESENCE_REQUEST_EVENT, buddy);
  const markChatRead = () => {
    emit(CHAT_READ_EVENT, buddy);
    requestBuddyPresence();
    noteChatActivity();
  };
  const isVisible = () => page.document.visibilityState === "visible";
  const onVisible = () => {
    if (isVisible()) markChatRead();
  };

  markChatRead();
  page.addEventListener("focus", markChatRead);
  page.document.addEventListener("visibilitychange", onVisible);
  const activityEvents = ["mousemove", "keydown", "mousedown", "touchstart"] as const;
  for (const name of activityEvents) {
    page.addEventListener(name, noteChatActivity, { passive: true });
  }
  const presenceTimer = setInterval(() => {
    if (isVisible()) requestBuddyPresence();
  }, PRESENCE_REFRESH_MS);
  cleanups.push(() => {
    page.removeEventListener("focus", markChatRead);
    page.document.removeEventListener("visibilitychange", onVisible);
    for (const name of activityEvents) page.removeEventListener(name, noteChatActivity);
    clearInterval(presenceTimer);
    emit(CHAT_CLOSED_EVENT, buddy);
  });

  void (async () => {
    try {
      await registerInOrder(
        conversationListeners(buddyUserId, handlers).map(([event, handle]) => {
          const target = event === CHAT_ERROR_EVENT ? { target: chatLabel(buddyUserId) } : {};
          // The conversation comes from the main window only.
          return listenEvent(
            event,
            (record) => {
              if (fromMainWindow(record)) handle(eventPayload(record));
            },
            target,
          );
        }),
        keep,
      );
    } catch (error) {
      console.error("Failed to setup chat event listeners:", error);
      return;
    }
    if (listeners.stopped) return;
    handlers.listening();
    emit(REQUEST_CACHED_MESSAGES_EVENT, buddy);
    emit(REQUEST_CHAT_HISTORY_EVENT, { buddyUserId, limit: HISTORY_LIMIT });
    requestBuddyPresence();
  })();

  return end;
}
