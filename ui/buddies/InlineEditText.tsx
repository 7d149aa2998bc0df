// One line of text that turns into a field when clicked. Enter or leaving the field commits,
// Escape does not.
import { type CSSProperties, type KeyboardEvent, useLayoutEffect, useRef } from "react";

import { palette } from "../foundation";
import { useInlineEdit } from "./useInlineEdit";

export interface InlineEditTextProps {
  value: string;
  onCommit(text: string): void;
  placeholder: string;
  title: string;
  prefix: string;
}

const line: CSSProperties = {
  display: "block",
  maxWidth: "100%",
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
  cursor: "text",
  fontSize: 12,
  color: palette.labelText,
};
const faint: CSSProperties = { color: palette.faintText };
const field: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  fontSize: 12,
  padding: "1px 4px",
  border: `1px solid ${palette.accentLight}`,
  borderRadius: 4,
};

export function InlineEditText({
  value,
  onCommit,
  placeholder,
  title,
  prefix,
}: InlineEditTextProps) {
  const { isEditing, setIsEditing, draft, setDraft } = useInlineEdit(value);
  const input = useRef<HTMLInputElement>(null);
  // The web view blurs a focused field it removes: the edit ends once, however it ends.
  const editing = useRef(false);

  useLayoutEffect(() => {
    editing.current = isEditing;
    if (!isEditing) return;
    input.current?.focus();
    input.current?.select();
  }, [isEditing]);

  const end = (commit: boolean) => {
    if (!editing.current) return;
    editing.current = false;
    setIsEditing(false);
    const text = draft.trim();
    if (commit && text !== value.trim()) onCommit(text);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      end(true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      end(false);
    }
  };

  if (isEditing) {
    return (
      <input
        ref={input}
        dir="auto"
        style={field}
        value={draft}
        title={title}
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={onKeyDown}
        onBlur={() => end(true)}
      />
    );
  }
  const shown = value.trim() !== "";
  return (
    <span style={line} title={title} onClick={() => setIsEditing(true)}>
      {prefix}
      {shown ? <bdi>{value}</bdi> : <span style={faint}>{placeholder}</span>}
    </span>
  );
}
