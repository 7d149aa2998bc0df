// The look of the start-group-chat window.
import type { CSSProperties } from "react";

import { palette, withEmojiFont } from "../foundation";

const FONT = withEmojiFont("system-ui, -apple-system, sans-serif");

export const loadingStyle: CSSProperties = {
  height: "100vh",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  fontFamily: FONT,
};

export const pickerStyle: CSSProperties = {
  height: "100vh",
  boxSizing: "border-box",
  display: "flex",
  flexDirection: "column",
  padding: 20,
  fontFamily: FONT,
  background: palette.greySurface,
};

export const headingStyle: CSSProperties = { fontSize: 18, margin: "0 0 16px 0" };

export const infoStyle: CSSProperties = {
  fontSize: 13,
  opacity: 0.7,
  padding: 8,
  background: palette.cautionSurface,
  border: `1px solid ${palette.cautionLine}`,
  borderRadius: 6,
  color: palette.cautionText,
};

export const emptyStyle: CSSProperties = {
  flex: 1,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  textAlign: "center",
  opacity: 0.5,
  padding: 20,
};

export const listBoxStyle: CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflowY: "auto",
  border: `1px solid ${palette.greyLine}`,
  borderRadius: 8,
  padding: 8,
  background: palette.white,
  marginTop: 16,
};

export function rowStyle(selected: boolean): CSSProperties {
  return {
    display: "flex",
    alignItems: "center",
    padding: "8px 12px",
    borderRadius: 6,
    marginBottom: 4,
    transition: "all 120ms ease",
    cursor: "pointer",
    background: selected ? palette.selected : "transparent",
    border: selected ? `1px solid ${palette.accentLight}` : "1px solid transparent",
  };
}

export const checkboxStyle: CSSProperties = { marginRight: 12 };
export const buddyNameStyle: CSSProperties = { display: "block", fontSize: 14, fontWeight: 600 };
export const buddyImIdStyle: CSSProperties = { display: "block", fontSize: 12, opacity: 0.6 };

export const statusStyle: CSSProperties = {
  textAlign: "center",
  marginTop: 12,
  fontSize: 12,
  opacity: 0.7,
};

export const errorStyle: CSSProperties = {
  textAlign: "center",
  marginTop: 12,
  fontSize: 13,
  color: palette.failureText,
};

export const buttonRowStyle: CSSProperties = { display: "flex", gap: 8, marginTop: 16 };

const buttonBase: CSSProperties = {
  flex: 1,
  padding: "10px 16px",
  borderRadius: 8,
  fontWeight: 600,
};

export const cancelStyle: CSSProperties = {
  ...buttonBase,
  background: palette.white,
  border: `1px solid ${palette.line}`,
};

export function createStyle(enabled: boolean): CSSProperties {
  return enabled
    ? { ...buttonBase, border: "none", background: palette.accent, color: palette.white }
    : {
        ...buttonBase,
        border: "none",
        background: palette.line,
        color: palette.disabledText,
        cursor: "not-allowed",
      };
}
