// The top of the main window. For now: the own name and IM ID and the toolbar; the avatar tile,
// status selector, "now playing" line and settings dialog come with the profile work.
import { type CSSProperties, useState } from "react";

import { useTranslator } from "../foundation";

export interface ProfileHeaderProps {
  appName: string;
  meName: string;
  meImId: string;
  status: string;
  effectiveStatus: string;
  statusNote: string;
  awayMessage: string;
  nowPlayingText: string;
  avatarSrc: string;
  pendingCount: number;
  language: string;
  loading: boolean;
  onPickAvatar(file: File): void;
  onPickDefaultAvatar(id: string): void;
  onOpenPending(): void;
  onChangeStatus(value: string): void;
  onChangeDisplayName(text: string): void;
  onChangeAwayMessage(text: string): void;
  onChangeNowPlaying(text: string): void;
  onAddBuddy(): void;
  onStartGroupChat?: () => void;
  onLogout(): void;
  onChangeLanguage(code: string): void;
}

const header: CSSProperties = { display: "flex", flexDirection: "column", gap: 8 };
const who: CSSProperties = { display: "flex", flexDirection: "column", minWidth: 0 };
const name: CSSProperties = {
  fontWeight: 700,
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
};
const imId: CSSProperties = { fontSize: 12, color: "#556" };
const toolbar: CSSProperties = { display: "flex", gap: 6, alignItems: "center" };
const square: CSSProperties = {
  position: "relative",
  width: 32,
  height: 32,
  borderRadius: 8,
  border: "1px solid #cfd8ea",
  background: "#ffffff",
  cursor: "pointer",
  padding: 0,
};
const hovered: CSSProperties = {
  ...square,
  border: "1px solid #8bbaff",
  background: "#eef6ff",
  transform: "translateY(-1px)",
};
const logoutHovered: CSSProperties = {
  ...square,
  border: "1px solid #f3a0a0",
  background: "#fff0f0",
  transform: "translateY(-1px)",
};
const badge: CSSProperties = {
  position: "absolute",
  top: -5,
  right: -5,
  minWidth: 16,
  height: 16,
  borderRadius: 8,
  background: "#d33",
  color: "#ffffff",
  fontSize: 10,
  lineHeight: "16px",
  padding: "0 3px",
  boxSizing: "border-box",
};

type ToolName = "add" | "group" | "pending" | "logout";

export function ProfileHeader(props: ProfileHeaderProps) {
  const t = useTranslator();
  const [hover, setHover] = useState<ToolName | null>(null);
  const look = (tool: ToolName): CSSProperties =>
    hover !== tool ? square : tool === "logout" ? logoutHovered : hovered;
  const pointer = (tool: ToolName) => ({
    onMouseEnter: () => setHover(tool),
    onMouseLeave: () => setHover(null),
  });
  const pendingTitle =
    props.pendingCount > 0 ? `Pending requests (${props.pendingCount})` : "Pending requests";

  return (
    <div style={header}>
      <div style={who}>
        <span style={name} data-me-name="">
          {props.meName}
        </span>
        <span style={imId} data-me-im-id="">
          {props.meImId}
        </span>
      </div>
      <div style={toolbar}>
        <button
          type="button"
          style={look("add")}
          title="Add buddy"
          aria-label="Add buddy"
          onClick={props.onAddBuddy}
          {...pointer("add")}
        >
          ＋
        </button>
        {props.onStartGroupChat && (
          <button
            type="button"
            style={look("group")}
            title="Start group chat"
            aria-label="Start group chat"
            onClick={props.onStartGroupChat}
            {...pointer("group")}
          >
            👥
          </button>
        )}
        <button
          type="button"
          style={look("pending")}
          title={pendingTitle}
          aria-label="Pending requests"
          onClick={props.onOpenPending}
          {...pointer("pending")}
        >
          ✉
          {props.pendingCount > 0 && (
            <span style={badge} title="Pending requests">
              {props.pendingCount}
            </span>
          )}
        </button>
        <span style={{ flex: 1 }} />
        <button
          type="button"
          style={look("logout")}
          title={t("header.logout")}
          aria-label={t("header.logout")}
          onClick={props.onLogout}
          {...pointer("logout")}
        >
          ⏻
        </button>
      </div>
    </div>
  );
}
