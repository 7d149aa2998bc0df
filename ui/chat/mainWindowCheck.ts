// Whether a main window is there to take this window's messages. Only the main window sends them
// to the service; a message handed over while it is closed, or while nothing in it listens, would
// be lost without a word. So before a send the window asks the host whether the main window is
// open, and then asks the main window itself for the buddy's presence, which it answers at once
// whenever it takes requests at all.
import {
  allWindows,
  emitToAllWindows,
  fromMainWindow,
  listenEvent,
  MAIN_WINDOW_LABEL,
} from "../foundation";
import {
  asNumber,
  eventPayload,
  PRESENCE_REQUEST_EVENT,
  PRESENCE_UPDATE_EVENT,
  chatLabel,
} from "../contract";

// Long enough for a main window that is busy for a moment, short enough to say soon that the
// send failed.
export const MAIN_WINDOW_ANSWER_MS = 5_000;

// False when the host lists no main window; undefined when the host gives no list.
const mainWindowListed = (): Promise<boolean | undefined> =>
  allWindows().then(
    (windows) => windows.some((window) => window.label === MAIN_WINDOW_LABEL),
    () => undefined,
  );

// Asks for the buddy's presence and waits for the main window's answer.
function mainWindowAnswersRequest(buddyUserId: number, waitMs: number): Promise<boolean> {
  return new Promise((resolve) => {
    let settled = false;
    let stop: (() => void) | undefined;
    const finish = (answered: boolean) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      stop?.();
      resolve(answered);
    };
    const timer = setTimeout(() => finish(false), waitMs);
    listenEvent(
      PRESENCE_UPDATE_EVENT,
      (record) => {
        if (fromMainWindow(record) && asNumber(eventPayload(record).userId) === buddyUserId) {
          finish(true);
        }
      },
      { target: chatLabel(buddyUserId) },
    ).then(
      (stopListening) => {
        if (settled) {
          stopListening();
          return;
        }
        stop = stopListening;
        emitToAllWindows(PRESENCE_REQUEST_EVENT, { buddyUserId }).catch(() => finish(false));
      },
      () => finish(false),
    );
  });
}

export async function mainWindowAnswers(
  buddyUserId: number,
  waitMs = MAIN_WINDOW_ANSWER_MS,
): Promise<boolean> {
  if ((await mainWindowListed()) === false) return false;
  return mainWindowAnswersRequest(buddyUserId, waitMs);
}
