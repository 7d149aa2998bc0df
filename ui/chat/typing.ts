// Typing notices: the user's own (sent while typing, repeated, ended when idle) and the buddy's
// (shown until it ends or goes quiet).

export const TYPING_REPEAT_MS = 2_500;
export const TYPING_IDLE_MS = 1_200;
export const TYPING_HIDE_MS = 7_000;

export interface TypingNotifier {
  // The user changed the composer text.
  noteChange(): void;
  // Idle, a send, leaving the window or teardown: ends the notice when it is on.
  stop(): void;
  readonly active: boolean;
}

export function createTypingNotifier(send: (isTyping: boolean) => void): TypingNotifier {
  let active = false;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let repeatTimer: ReturnType<typeof setInterval> | undefined;

  const cancelTimers = () => {
    clearTimeout(idleTimer);
    clearInterval(repeatTimer);
    idleTimer = undefined;
    repeatTimer = undefined;
  };

  const stop = () => {
    cancelTimers();
    if (!active) return;
    active = false;
    send(false);
  };

  return {
    noteChange() {
      if (!active) {
        active = true;
        send(true);
        clearInterval(repeatTimer);
        repeatTimer = setInterval(() => {
          if (active) send(true);
        }, TYPING_REPEAT_MS);
      }
      clearTimeout(idleTimer);
      idleTimer = setTimeout(stop, TYPING_IDLE_MS);
    },
    stop,
    get active() {
      return active;
    },
  };
}

export interface TypingIndicator {
  // A "typing:update" for this buddy.
  update(isTyping: boolean): void;
  // A message arrived: the row goes at once.
  hide(): void;
  dispose(): void;
}

export function createTypingIndicator(show: (visible: boolean) => void): TypingIndicator {
  let hideTimer: ReturnType<typeof setTimeout> | undefined;
  const cancel = () => {
    clearTimeout(hideTimer);
    hideTimer = undefined;
  };
  return {
    update(isTyping) {
      show(isTyping);
      cancel();
      if (isTyping) hideTimer = setTimeout(() => show(false), TYPING_HIDE_MS);
    },
    hide() {
      show(false);
      cancel();
    },
    dispose: cancel,
  };
}
