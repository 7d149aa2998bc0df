// The emoticon picker: the popular emoji, one click puts one into the draft.
import { type RefObject, useLayoutEffect, useRef, useState } from "react";

import { useEscapeLayer, useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { shiftIntoWindow } from "./pickerPlacement";
import { useOutsidePress } from "./useOutsidePress";

// The room kept between the panel and the window's edges: the window's own padding.
const WINDOW_MARGIN = 12;

// The panel's sideways shift that keeps it inside the window, measured before it is painted and
// again whenever the window's width changes while it is open.
function useShiftIntoWindow(
  anchor: RefObject<HTMLElement | null>,
  panel: RefObject<HTMLElement | null>,
  open: boolean,
): number {
  const [shift, setShift] = useState(0);
  useLayoutEffect(() => {
    if (!open) return;
    const place = () => {
      const start = anchor.current?.getBoundingClientRect().left;
      const width = panel.current?.offsetWidth;
      if (start === undefined || width === undefined) return;
      const windowWidth = document.documentElement.clientWidth;
      setShift(shiftIntoWindow(start, width, windowWidth, WINDOW_MARGIN));
    };
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [anchor, panel, open]);
  return shift;
}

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
  const panel = useRef<HTMLDivElement>(null);
  // The button counts as inside, so that a press on it toggles rather than closes and reopens.
  useOutsidePress(anchor, open, onClose);
  useEscapeLayer(open, onClose);
  const shift = useShiftIntoWindow(anchor, panel, open);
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
        <div
          ref={panel}
          style={{ ...styles.picker, left: shift }}
          role="menu"
          data-testid="emoticon-picker"
        >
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
