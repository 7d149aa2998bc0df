// Looks shared by the two buddy dialogs.
import type { CSSProperties } from "react";

export const panel: CSSProperties = {
  boxSizing: "border-box",
  width: 360,
  maxWidth: "100%",
  background: "#ffffff",
  border: "1px solid #cfd8ea",
  borderRadius: 10,
  padding: 14,
  boxShadow: "0 8px 24px rgba(0,0,0,0.18)",
};

export const button: CSSProperties = {
  padding: "6px 12px",
  borderRadius: 8,
  border: "1px solid #cfd8ea",
  background: "#ffffff",
  cursor: "pointer",
};

export const primaryButton: CSSProperties = {
  ...button,
  border: "1px solid #2a7afe",
  background: "#2a7afe",
  color: "#ffffff",
  fontWeight: 600,
};
