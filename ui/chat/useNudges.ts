// Sending and receiving nudges: the shake, the sound, the line and the toast.
import { isolate, playSoundEffect, translate } from "../foundation";
import type { ChatMessage } from "./messages";
import { useTimedFlag } from "./useTimedFlag";
import { useTimedText } from "./useTimedText";
import { CHAT_NUDGE_EVENT, emitHeardByMainWindow } from "../contract";

export const SHAKE_MS = 600;
export const NUDGE_TOAST_MS = 2_000;

interface NudgeOptions {
  buddyUserId: number;
  buddyName: string;
  setError(text: string | undefined): void;
  addLine(line: ChatMessage): void;
}

export function nudgeLine(
  direction: "in" | "out",
  buddyUserId: number,
  name: string,
  ts: number,
): ChatMessage {
  return {
    id: `sys:nudge:${direction}:${buddyUserId}:${ts}`,
    from: "system",
    body: "",
    ts,
    system: { kind: direction === "in" ? "nudgeIn" : "nudgeOut", name },
  };
}

// Nudges both ways: the window shakes, a line is added and a notice shows for a moment.
export function useNudges({ buddyUserId, buddyName, setError, addLine }: NudgeOptions) {
  const [shaking, shake] = useTimedFlag(SHAKE_MS);
  const [toastText, showToast] = useTimedText(NUDGE_TOAST_MS);
  // The name is taken in the language of the moment and stays so in the line.
  const nameNow = () => buddyName || translate("chat.buddyFallback");

  const sendNudge = () => {
    setError(undefined);
    const ts = Date.now();
    if (!shaking) shake();
    void playSoundEffect("nudge");
    if (buddyUserId === 0) return;
    const name = nameNow();
    // Only the main window sends the nudge: one that it did not take was not sent.
    void emitHeardByMainWindow(CHAT_NUDGE_EVENT, { toUserId: buddyUserId }).then((taken) => {
      if (!taken) {
        setError(translate("chat.sendFailed"));
        return;
      }
      addLine(nudgeLine("out", buddyUserId, name, ts));
      showToast(translate("chat.nudgeOut", { name: isolate(name) }));
    });
  };

  const receiveNudge = () => {
    const ts = Date.now();
    shake();
    const name = nameNow();
    addLine(nudgeLine("in", buddyUserId, name, ts));
    showToast(translate("chat.nudgeIn", { name: isolate(name) }));
  };

  return { shaking, toastText, sendNudge, receiveNudge };
}
