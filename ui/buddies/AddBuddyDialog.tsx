// Sends a buddy request by IM ID.
import type { CSSProperties, KeyboardEvent } from "react";

import { DialogFrame, palette, useTranslator } from "../foundation";
import { button, panel, primaryButton } from "./dialogStyles";

export interface AddBuddyDialogProps {
  open: boolean;
  value: string;
  onChange(text: string): void;
  onClose(): void;
  onSubmit(): void;
}

const field: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  padding: "8px 10px",
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  margin: "8px 0 12px",
};
const hint: CSSProperties = { fontSize: 13, color: palette.hintText };
const actions: CSSProperties = { display: "flex", justifyContent: "flex-end", gap: 8 };

export function AddBuddyDialog({ open, value, onChange, onClose, onSubmit }: AddBuddyDialogProps) {
  const t = useTranslator();
  if (!open) return null;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter while an input method is composing belongs to the composition.
    if (event.key === "Enter" && !event.nativeEvent.isComposing) onSubmit();
  };
  return (
    <DialogFrame
      layer="buddies"
      label={t("addBuddy.title")}
      panelStyle={panel}
      backdropData={{ "data-backdrop": "add-buddy" }}
      onClose={onClose}
    >
      <h3 style={{ margin: "0 0 6px" }}>{t("addBuddy.title")}</h3>
      <div style={hint}>{t("addBuddy.hint", { format: "XXX XXX XXX" })}</div>
      <input
        dir="auto"
        style={field}
        autoFocus
        value={value}
        placeholder="483 921 774"
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
      />
      <div style={actions}>
        <button type="button" style={button} onClick={onClose}>
          {t("common.cancel")}
        </button>
        <button type="button" style={primaryButton} onClick={onSubmit}>
          {t("addBuddy.submit")}
        </button>
      </div>
    </DialogFrame>
  );
}
