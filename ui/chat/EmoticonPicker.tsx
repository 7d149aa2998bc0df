// The emoticon picker: the popular emoji, one click puts one into the draft.
import { useRef } from "react";

import { useEscapeLayer, useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { useOutsidePress } from "./useOutsidePress";

interface EmoticonPickerProps {
  emojis: readonly string[];
  open: boolean;
  disabled: boolean;
  onToggle(): void;
  onPick(emoji: string): void;
  onClose(): void;
}

export function EmoticonPicker({
  emojis,
  open,
  disabled,
  onToggle,
  onPick,
  onClose,
}: EmoticonPickerProps) {
  const t = useTranslator();
  const anchor = useRef<HTMLSpanElement>(null);
  // The button counts as inside, so that a press on it toggles rather than closes and reopens.
  useOutsidePress(anchor, open, onClose);
  useEscapeLayer(open, onClose);
  const label = t("chat.insertEmoticon") || "Insert emoticon";
  return (
    <span ref={anchor} style={styles.pickerAnchor}>
      <button
        type="button"
        style={styles.emoticonButton(open)}
        disabled={disabled}
        title={label}
        aria-label={label}
        aria-expanded={open}
        onClick={onToggle}
      >
        😊
      </button>
      {open && (
        <div style={styles.picker} role="menu" data-testid="emoticon-picker">
          {emojis.map((emoji) => (
            <button
              key={emoji}
              type="button"
              role="menuitem"
              className="chat-emoji"
              style={styles.pickerEntry}
              title={emoji}
              onClick={() => onPick(emoji)}
            >
              {emoji}
            </button>
          ))}
        </div>
      )}
    </span>
  );
}
