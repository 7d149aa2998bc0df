// What the composer of a group chat window does with a key press and with a send.
import { type ComposingKey, isImeComposing } from "../contract";

export function canSendGroup(loggedIn: boolean, sending: boolean, draftText: string): boolean {
  return loggedIn && !sending && draftText.trim() !== "";
}

export interface ComposerKey extends ComposingKey {
  key: string;
  shiftKey: boolean;
}

// "send" and "suppress" both keep the line break out of the draft.
export type ComposerKeyAction = "send" | "suppress" | "default";

export function composerKeyAction(key: ComposerKey, canSend: boolean): ComposerKeyAction {
  if (key.key !== "Enter" || key.shiftKey) return "default";
  if (isImeComposing(key)) return "default";
  return canSend ? "send" : "suppress";
}

export type GroupSendPlan =
  { kind: "nothing" } | { kind: "signedOut" } | { kind: "send"; body: string };

export function planGroupSend(
  draftText: string,
  sending: boolean,
  hasToken: boolean,
): GroupSendPlan {
  const body = draftText.trim();
  if (body === "" || sending) return { kind: "nothing" };
  if (!hasToken) return { kind: "signedOut" };
  return { kind: "send", body };
}
