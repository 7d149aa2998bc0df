// The chat window's look.
import type { CSSProperties } from "react";

import { palette, withEmojiFont } from "../foundation";

// Lines per block of the conversation: at most this many are laid out again for a new line.
export const LINES_PER_BLOCK = 25;

const SHAKE_OFFSETS = [0, -3, 3, -3, 3, -2, 2, -1, 1, 0, 0];

export const CHAT_CSS = [
  "@keyframes nudge-shake {",
  ...SHAKE_OFFSETS.map((x, i) => `  ${i * 10}% { transform: translateX(${x}px); }`),
  "}",
  ".shake { animation: nudge-shake 500ms ease; }",
  `.chat-link { color: ${palette.accent}; text-decoration: underline; cursor: pointer; }`,
  ".chat-link:hover { filter: brightness(0.9); }",
  `.chat-emoji:hover { background: ${palette.hovered} !important; }`,
  // The conversation's lines use classes: a conversation draws hundreds of lines at once, and
  // inline styles cost the web view a style of their own for each element.
  // Lines come in blocks (lineBlocks.ts); a block out of view is not laid out until it comes
  // near, and until then takes the height of its lines as one-line messages (40px, 6px apart,
  // 6px inside each end), or an estimate from its text when its lines are longer, or the height
  // it had when last drawn. A skipped element per line instead would make every layout cost as
  // much as all of them. A block keeps its lines' margins inside it, so its own -6px gives the
  // 6px between lines across two blocks.
  ".chat-block { margin: -6px 0; content-visibility: auto;" +
    ` contain-intrinsic-size: auto ${LINES_PER_BLOCK * 46 + 6}px; }`,
  ".chat-block:first-child { margin-top: 0; }",
  ".chat-block:last-child { margin-bottom: 0; }",
  `.chat-line { color: ${palette.black}; margin: 6px 0; }`,
  `.chat-line.mine { color: ${palette.ownText}; }`,
  ".chat-line-head { display: flex; justify-content: space-between; gap: 8px; font-weight: 600; }",
  ".chat-line-time { font-size: 12px; opacity: 0.6; font-weight: 400; flex: 0 0 auto; }",
  // The body takes its direction from its text (dir="auto"), and each of its paragraphs from its
  // own, as the composer lays them out; its indent is on the side the text starts.
  ".chat-line-body { white-space: pre-wrap; line-height: 1.35; margin-inline-start: 8px;" +
    " overflow-wrap: anywhere; word-break: break-word; unicode-bidi: plaintext; }",
].join("\n");

const ellipsis: CSSProperties = {
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
};

const roundButton: CSSProperties = {
  width: 36,
  height: 36,
  borderRadius: "50%",
  border: `1px solid ${palette.line}`,
  background: palette.white,
  cursor: "pointer",
  fontSize: 16,
  padding: 0,
  flex: "0 0 auto",
};

export const styles = {
  root: {
    position: "fixed",
    inset: 0,
    display: "flex",
    flexDirection: "column",
    gap: 8,
    padding: 12,
    boxSizing: "border-box",
    fontFamily: withEmojiFont("system-ui"),
    background: palette.page,
    overflowX: "hidden",
  },
  header: { display: "flex", alignItems: "center", gap: 10, minWidth: 0 },
  avatar: (color: string): CSSProperties => ({
    width: 40,
    height: 40,
    flex: "0 0 auto",
    borderRadius: 8,
    border: `2px solid ${color}`,
    background: palette.white,
    overflow: "hidden",
    boxSizing: "border-box",
  }),
  avatarImage: { width: "100%", height: "100%", objectFit: "cover", display: "block" },
  avatarPlaceholder: { width: "100%", height: "100%", background: palette.avatarPlaceholder },
  headerText: { minWidth: 0, flex: 1 },
  nameLine: { fontWeight: 650, ...ellipsis },
  imId: { opacity: 0.6 },
  nowPlaying: { fontSize: 12, ...ellipsis },
  toast: {
    position: "fixed",
    right: 12,
    bottom: 12,
    borderRadius: 999,
    border: `1px solid ${palette.line}`,
    background: `linear-gradient(${palette.white}, ${palette.toastShade})`,
    boxShadow: "0 6px 18px rgba(0,0,0,0.15)",
    color: palette.darkText,
    fontWeight: 600,
    padding: "6px 14px",
    zIndex: 20,
  },
  presenceBanner: (offline: boolean): CSSProperties => ({
    border: `1px solid ${offline ? palette.errorLine : palette.warningLine}`,
    background: offline ? palette.errorSurface : palette.warningSurface,
    borderRadius: 8,
    padding: "6px 10px",
    fontSize: 13,
  }),
  bannerState: { fontWeight: 700 },
  bannerDetail: { opacity: 0.75 },
  errorLine: { color: palette.crimson, whiteSpace: "pre-wrap" },
  loggedOutBanner: {
    background: palette.warningSurface,
    border: `1px solid ${palette.warningLine}`,
    color: palette.warningText,
    fontSize: 13,
    borderRadius: 8,
    padding: "6px 10px",
  },
  conversation: {
    flex: 1,
    minHeight: 0,
    overflowY: "auto",
    overflowX: "hidden",
    border: `1px solid ${palette.line}`,
    borderRadius: 10,
    padding: 10,
    background: `linear-gradient(${palette.white}, ${palette.panelShade})`,
  },
  divider: {
    display: "flex",
    alignItems: "center",
    gap: 8,
    margin: "10px 0 14px",
    opacity: 0.65,
  },
  dividerRule: { flex: 1, height: 1, background: palette.line },
  dividerLabel: { fontSize: 12, fontStyle: "italic" },
  systemLine: {
    textAlign: "center",
    fontSize: 12,
    fontStyle: "italic",
    opacity: 0.75,
    margin: "6px 0",
  },
  attachments: { display: "flex", flexDirection: "column", gap: 8, marginLeft: 8, marginTop: 4 },
  // At its own size, never stretched to the column: only a larger picture is scaled down.
  image: {
    alignSelf: "flex-start",
    boxSizing: "border-box",
    maxWidth: "min(420px, 100%)",
    borderRadius: 10,
    border: `1px solid ${palette.line}`,
    display: "block",
  },
  loadingImage: { opacity: 0.7 },
  typingRow: { height: 20, fontSize: 12, fontStyle: "italic", opacity: 0.7, ...ellipsis },
  composerTop: { display: "flex", alignItems: "center", gap: 8 },
  composerTools: { display: "flex", flexWrap: "wrap", alignItems: "center", gap: 6, flex: 1 },
  roundButton,
  emoticonButton: (open: boolean): CSSProperties => ({
    ...roundButton,
    background: open ? palette.pressed : palette.white,
  }),
  chip: {
    display: "inline-flex",
    alignItems: "center",
    gap: 4,
    border: `1px solid ${palette.line}`,
    borderRadius: 999,
    background: palette.white,
    padding: "2px 4px 2px 10px",
    fontSize: 12,
  },
  chipName: { maxWidth: 240, ...ellipsis },
  chipRemove: {
    border: "none",
    background: "transparent",
    cursor: "pointer",
    fontSize: 14,
    padding: "0 4px",
  },
  uploading: { fontSize: 12, opacity: 0.7 },
  composerBottom: { display: "flex", gap: 8, alignItems: "stretch" },
  textarea: {
    flex: 1,
    resize: "vertical",
    minHeight: 60,
    maxHeight: 200,
    fontSize: 14,
    fontFamily: "inherit",
    padding: 8,
    borderRadius: 8,
    border: `1px solid ${palette.line}`,
    boxSizing: "border-box",
  },
  sendButton: (enabled: boolean): CSSProperties => ({
    width: 110,
    borderRadius: 999,
    border: "none",
    fontWeight: 600,
    cursor: enabled ? "pointer" : "default",
    background: enabled ? palette.accent : palette.line,
    color: enabled ? palette.white : palette.disabledText,
    boxShadow: enabled ? "0 4px 12px rgba(42,122,254,0.35)" : "none",
  }),
  pickerAnchor: { position: "relative", display: "inline-block" },
  picker: {
    position: "absolute",
    left: 0,
    bottom: 45,
    zIndex: 30,
    display: "grid",
    // Eight columns however narrow the window: the cells give way before the grid does.
    gridTemplateColumns: "repeat(8, minmax(0, 1fr))",
    boxSizing: "border-box",
    width: "max-content",
    maxWidth: "calc(100vw - 24px)",
    gap: 4,
    maxHeight: 260,
    overflowY: "auto",
    background: palette.white,
    border: `1px solid ${palette.pickerLine}`,
    borderRadius: 12,
    padding: 8,
    boxShadow: "0 8px 24px rgba(0,0,0,0.15)",
  },
  pickerEntry: {
    border: "none",
    background: "transparent",
    padding: 8,
    fontSize: 20,
    borderRadius: 6,
    cursor: "pointer",
    lineHeight: 1,
  },
} satisfies Record<string, CSSProperties | ((...args: never[]) => CSSProperties)>;
