// Enter while an input method is composing belongs to the input method: it must not send.

export interface ComposingKey {
  isComposing: boolean;
  // 229 while composing, in engines that do not set isComposing.
  keyCode?: number;
}

export const isImeComposing = (key: ComposingKey): boolean =>
  key.isComposing || key.keyCode === 229;

// After a failed hand-over the sent text comes back, unless the user has typed something since.
export function draftAfterFailedSend(current: string, sent: string): string {
  return current === "" ? sent : current;
}
