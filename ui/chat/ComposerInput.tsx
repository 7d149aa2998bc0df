// The composer's text field and Send button; Enter sends, Shift+Enter breaks the line.
import type { ClipboardEvent, KeyboardEvent } from "react";

import { isImeComposing } from "../contract";
import { useTranslator } from "../foundation";
import { styles } from "./chatStyles";

interface ComposerInputProps {
  draftText: string;
  sending: boolean;
  loggedIn: boolean;
  canSend: boolean;
  buddyOffline: boolean;
  onDraftChange(text: string): void;
  onPaste(event: ClipboardEvent<HTMLTextAreaElement>): void;
  onSend(): void;
}

export function sendButtonTitleKey(canSend: boolean, loggedIn: boolean, offline: boolean): string {
  if (canSend) return "chat.sendMessage";
  if (!loggedIn) return "chat.notLoggedIn";
  return offline ? "chat.buddyOfflineStored" : "chat.sendHint";
}

// The composer's second row: the text and the Send button.
export function ComposerInput(props: ComposerInputProps) {
  const t = useTranslator();
  const { sending, loggedIn, canSend } = props;

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    if (isImeComposing({ isComposing: event.nativeEvent.isComposing, keyCode: event.keyCode })) {
      return;
    }
    event.preventDefault();
    if (!sending && loggedIn) props.onSend();
  };

  return (
    <div style={styles.composerBottom}>
      <textarea
        dir="auto"
        value={props.draftText}
        placeholder={t("chat.placeholder")}
        disabled={sending || !loggedIn}
        style={styles.textarea}
        onChange={(event) => props.onDraftChange(event.target.value)}
        onKeyDown={onKeyDown}
        onPaste={props.onPaste}
      />
      <button
        type="button"
        style={styles.sendButton(canSend)}
        disabled={!canSend}
        title={t(sendButtonTitleKey(canSend, loggedIn, props.buddyOffline))}
        onClick={props.onSend}
      >
        {t("chat.send")}
      </button>
    </div>
  );
}
