// The edit state of a click-to-edit text: whether it is being edited, and the draft.
import { useCallback, useState } from "react";

export interface InlineEdit {
  isEditing: boolean;
  setIsEditing(editing: boolean): void;
  // The held draft while editing, else the value.
  draft: string;
  setDraft(text: string): void;
}

export function useInlineEdit(value: string): InlineEdit {
  const [isEditing, setEditing] = useState(false);
  const [held, setDraft] = useState(value);
  // Editing always begins from the current value.
  const setIsEditing = useCallback(
    (editing: boolean) => {
      if (editing) setDraft(value);
      setEditing(editing);
    },
    [value],
  );
  return { isEditing, setIsEditing, draft: isEditing ? held : value, setDraft };
}
