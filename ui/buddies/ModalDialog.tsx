// The dialog frame of the profile header: a backdrop over the window and a panel with a title,
// a close button and content that scrolls.
import type { CSSProperties, ReactNode } from "react";

import { useEscapeLayer } from "../foundation";

export interface ModalDialogProps {
  open: boolean;
  title: string;
  onClose(): void;
  children?: ReactNode;
}

const backdrop: CSSProperties = {
  position: "fixed",
  inset: 0,
  zIndex: 9000,
  background: "rgba(0,0,0,0.25)",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
};
const panel: CSSProperties = {
  boxSizing: "border-box",
  width: 380,
  maxWidth: "100%",
  maxHeight: "80%",
  display: "flex",
  flexDirection: "column",
  background: "#ffffff",
  border: "1px solid #cfd8ea",
  borderRadius: 10,
  boxShadow: "0 8px 24px rgba(0,0,0,0.18)",
};
const head: CSSProperties = {
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  gap: 8,
  padding: "10px 12px",
  borderBottom: "1px solid #e3e9f5",
};
const closeButton: CSSProperties = {
  border: "1px solid #cfd8ea",
  background: "#ffffff",
  borderRadius: 6,
  cursor: "pointer",
  padding: "2px 8px",
};
const content: CSSProperties = { padding: 12, overflowY: "auto", minHeight: 0 };

export function ModalDialog({ open, title, onClose, children }: ModalDialogProps) {
  useEscapeLayer(open, onClose);
  if (!open) return null;
  return (
    <div style={backdrop} data-backdrop="modal" onMouseDown={onClose}>
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        style={panel}
        onMouseDown={(event) => event.stopPropagation()}
      >
        <div style={head}>
          <strong>{title}</strong>
          <button type="button" style={closeButton} onClick={onClose}>
            X
          </button>
        </div>
        <div style={content}>{children}</div>
      </div>
    </div>
  );
}
