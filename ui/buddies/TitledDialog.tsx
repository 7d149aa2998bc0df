// The profile header's dialogs: a title with a close button over content that scrolls.
import type { CSSProperties, ReactNode } from "react";

import { DialogFrame, palette } from "../foundation";

export interface TitledDialogProps {
  open: boolean;
  title: string;
  onClose(): void;
  children?: ReactNode;
}

const panel: CSSProperties = {
  boxSizing: "border-box",
  width: 380,
  maxWidth: "100%",
  maxHeight: "80%",
  display: "flex",
  flexDirection: "column",
  background: palette.white,
  border: `1px solid ${palette.line}`,
  borderRadius: 10,
  boxShadow: "0 8px 24px rgba(0,0,0,0.18)",
};
const head: CSSProperties = {
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  gap: 8,
  padding: "10px 12px",
  borderBottom: `1px solid ${palette.faintLine}`,
};
const closeButton: CSSProperties = {
  border: `1px solid ${palette.line}`,
  background: palette.white,
  borderRadius: 6,
  cursor: "pointer",
  padding: "2px 8px",
};
const content: CSSProperties = { padding: 12, overflowY: "auto", minHeight: 0 };

export function TitledDialog({ open, title, onClose, children }: TitledDialogProps) {
  if (!open) return null;
  return (
    <DialogFrame
      layer="profile"
      label={title}
      panelStyle={panel}
      backdropData={{ "data-backdrop": "modal" }}
      onClose={onClose}
    >
      <div style={head}>
        <strong>{title}</strong>
        <button type="button" style={closeButton} onClick={onClose}>
          X
        </button>
      </div>
      <div style={content}>{children}</div>
    </DialogFrame>
  );
}
