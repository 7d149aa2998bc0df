// The top of the main window: the own avatar tile, name, status, settings and "now playing",
// and the toolbar.
import { type CSSProperties, useState } from "react";

import { LOGO_URL, palette, useTranslator } from "../foundation";
import { AvatarTile, shownStatus } from "./AvatarTile";
import { DefaultAvatarPicker } from "./DefaultAvatarPicker";
import { InlineEditText } from "./InlineEditText";
import { SettingsDialog, textOr } from "./SettingsDialog";
import { StatusSelector } from "./StatusSelector";
import { useAvatarPicker } from "./useAvatarPicker";

export interface ProfileHeaderProps {
  appName: string;
  meName: string;
  // Given by the main window; the header does not show it.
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
  // The picker closes once these have finished.
  onPickAvatar(file: File): Promise<void> | undefined;
  onPickDefaultAvatar(id: string): Promise<void> | undefined;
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

const header: CSSProperties = {
  position: "relative",
  display: "flex",
  flexDirection: "column",
  gap: 8,
};
const logo: CSSProperties = {
  position: "absolute",
  top: 0,
  right: 0,
  height: 20,
  opacity: 0.8,
  pointerEvents: "none",
};
const profile: CSSProperties = { display: "flex", gap: 10, alignItems: "center", minWidth: 0 };
const column: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 4,
  minWidth: 0,
  flex: 1,
  paddingRight: 70,
};
const name: CSSProperties = {
  fontWeight: 700,
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
};
const controls: CSSProperties = { display: "flex", gap: 6, alignItems: "center" };
const settingsButton: CSSProperties = {
  border: `1px solid ${palette.line}`,
  background: palette.white,
  borderRadius: 6,
  cursor: "pointer",
  fontSize: 12,
  padding: "1px 6px",
};
const toolbar: CSSProperties = { display: "flex", gap: 6, alignItems: "center" };
const square: CSSProperties = {
  position: "relative",
  width: 32,
  height: 32,
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  background: palette.white,
  cursor: "pointer",
  padding: 0,
};
const hovered: CSSProperties = {
  ...square,
  border: `1px solid ${palette.accentLight}`,
  background: palette.selected,
  transform: "translateY(-1px)",
};
const logoutHovered: CSSProperties = {
  ...square,
  border: `1px solid ${palette.dangerLine}`,
  background: palette.dangerSurface,
  transform: "translateY(-1px)",
};
const badge: CSSProperties = {
  position: "absolute",
  top: -5,
  right: -5,
  minWidth: 16,
  height: 16,
  borderRadius: 8,
  background: palette.danger,
  color: palette.white,
  fontSize: 10,
  lineHeight: "16px",
  padding: "0 3px",
  boxSizing: "border-box",
};

type ToolName = "add" | "group" | "pending" | "logout";

export function ProfileHeader(props: ProfileHeaderProps) {
  const t = useTranslator();
  const [hover, setHover] = useState<ToolName | null>(null);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const picker = useAvatarPicker();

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
      <img src={LOGO_URL} alt={props.appName} style={logo} />
      <div style={profile}>
        <AvatarTile
          src={props.avatarSrc}
          name={props.meName}
          status={shownStatus(props.status, props.effectiveStatus)}
          onClick={picker.openPicker}
        />
        <div style={column}>
          <span style={name} data-me-name="">
            <bdi>{props.meName}</bdi>
          </span>
          <div style={controls}>
            <StatusSelector value={props.status} onChange={props.onChangeStatus} />
            <button
              type="button"
              style={settingsButton}
              title={textOr(t, "settings.title", "Settings")}
              onClick={() => setSettingsOpen(true)}
            >
              ✎
            </button>
          </div>
          <InlineEditText
            prefix="♫ "
            value={props.nowPlayingText}
            placeholder="Set now playing…"
            title="Click to edit now playing"
            onCommit={props.onChangeNowPlaying}
          />
        </div>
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
      <SettingsDialog
        open={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        meName={props.meName}
        awayMessage={props.awayMessage}
        language={props.language}
        onChangeDisplayName={props.onChangeDisplayName}
        onChangeAwayMessage={props.onChangeAwayMessage}
        onChangeLanguage={props.onChangeLanguage}
      />
      <DefaultAvatarPicker
        open={picker.open}
        loading={picker.loading}
        errorText={picker.errorText}
        items={picker.items}
        thumbnails={picker.thumbnails}
        onClose={picker.close}
        onPickDefault={props.onPickDefaultAvatar}
        onPickFile={props.onPickAvatar}
      />
    </div>
  );
}
