// The look of the group chat window.
import type { CSSProperties } from "react";

import { palette, withEmojiFont } from "../foundation";

export const windowStyle: CSSProperties = {
  height: "100vh",
  display: "flex",
  flexDirection: "column",
  fontFamily: withEmojiFont("system-ui, -apple-system, sans-serif"),
};

export const headerStyle: CSSProperties = {
  display: "flex",
  justifyContent: "space-between",
  alignItems: "center",
  padding: "12px 16px",
  borderBottom: `1px solid ${palette.greyLine}`,
  background: palette.greySurface,
};

export const groupNameStyle: CSSProperties = { fontSize: 16, fontWeight: 600, margin: 0 };
export const countStyle: CSSProperties = { fontSize: 12, opacity: 0.7 };

export const leaveStyle: CSSProperties = {
  padding: "6px 12px",
  borderRadius: 6,
  border: `1px solid ${palette.line}`,
  background: palette.white,
};

export const participantsStyle: CSSProperties = {
  padding: "8px 16px",
  borderBottom: `1px solid ${palette.greyLine}`,
  background: palette.warmSurface,
  fontSize: 13,
};

export const noticeStyle: CSSProperties = {
  padding: "6px 16px",
  background: palette.cautionSurface,
  border: `1px solid ${palette.cautionLine}`,
  fontSize: 12,
  color: palette.cautionText,
};

export const listStyle: CSSProperties = {
  flex: 1,
  minHeight: 0,
  overflowY: "auto",
  padding: 16,
  background: palette.white,
};

export const noMessagesStyle: CSSProperties = {
  textAlign: "center",
  marginTop: 40,
  opacity: 0.5,
};

export const participantLineStyle: CSSProperties = {
  textAlign: "center",
  fontSize: 12,
  opacity: 0.6,
  margin: "8px 0",
};

export const messageStyle: CSSProperties = { marginBottom: 12 };
export const messageHeadStyle: CSSProperties = { fontSize: 12, opacity: 0.7 };
// The body takes its direction from its text (dir="auto"), and each of its paragraphs from its
// own, as the composer lays them out.
export const messageBodyStyle: CSSProperties = {
  fontSize: 14,
  whiteSpace: "pre-wrap",
  overflowWrap: "anywhere",
  unicodeBidi: "plaintext",
};

export const errorStyle: CSSProperties = {
  padding: "8px 16px",
  background: palette.failureSurface,
  color: palette.failureText,
  fontSize: 13,
  borderTop: `1px solid ${palette.failureLine}`,
};

export const composerStyle: CSSProperties = {
  display: "flex",
  gap: 8,
  padding: 16,
  borderTop: `1px solid ${palette.greyLine}`,
  background: palette.greySurface,
};

export const textAreaStyle: CSSProperties = {
  flex: 1,
  padding: 10,
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  fontSize: 14,
  fontFamily: "inherit",
  resize: "vertical",
};

export function sendStyle(enabled: boolean): CSSProperties {
  const base: CSSProperties = {
    padding: "10px 20px",
    borderRadius: 8,
    border: "none",
    fontWeight: 600,
  };
  return enabled
    ? { ...base, background: palette.accent, color: palette.white }
    : { ...base, background: palette.line, color: palette.disabledText, cursor: "not-allowed" };
}

export const notLoggedInStyle: CSSProperties = { padding: 20 };
