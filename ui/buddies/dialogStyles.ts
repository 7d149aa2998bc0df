// Looks shared by the two buddy dialogs.
import type { CSSProperties } from "react";

import { palette } from "../foundation";

export const panel: CSSProperties = {
  boxSizing: "border-box",
  width: 360,
  maxWidth: "100%",
  background: palette.white,
  border: `1px solid ${palette.line}`,
  borderRadius: 10,
  padding: 14,
  boxShadow: "0 8px 24px rgba(0,0,0,0.18)",
};

export const button: CSSProperties = {
  padding: "6px 12px",
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  background: palette.white,
  cursor: "pointer",
};

export const primaryButton: CSSProperties = {
  ...button,
  border: `1px solid ${palette.accent}`,
  background: palette.accent,
  color: palette.white,
  fontWeight: 600,
};
