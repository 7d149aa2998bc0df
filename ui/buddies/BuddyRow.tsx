// One buddy: presence mark, name, device mark, status and one line of detail.
import { type CSSProperties, memo } from "react";

import { deviceIcon, dot, palette, useTranslator } from "../foundation";
import type { Buddy } from "../service";
import { asRecord, buddyRowParts } from "./buddyListModel";
import type { PresenceInfo } from "./presenceMap";
import { asText } from "./text";

export interface BuddyRowProps {
  buddy: Buddy;
  info: PresenceInfo;
  unread: boolean;
  onOpenChat(buddy: Buddy): void;
}

const rowStyle: CSSProperties = {
  position: "relative",
  display: "block",
  width: "100%",
  textAlign: "left",
  padding: "6px 8px",
  border: "none",
  borderBottom: `1px solid ${palette.rowLine}`,
  background: "transparent",
  font: "inherit",
  cursor: "pointer",
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
};

const lighter: CSSProperties = { fontWeight: 400, color: palette.mutedText };

const unreadMark: CSSProperties = {
  position: "absolute",
  top: 2,
  right: 2,
  width: 10,
  height: 10,
  borderRadius: "50%",
  background: palette.accent,
  border: `2px solid ${palette.white}`,
  boxSizing: "border-box",
};

// Rendered again only when its own props change: a presence update redraws one row, not the list.
export const BuddyRow = memo(function BuddyRow({ buddy, info, unread, onOpenChat }: BuddyRowProps) {
  const t = useTranslator();
  const parts = buddyRowParts(buddy, info);
  const device = deviceIcon(asText(parts.device));
  return (
    <button
      type="button"
      style={rowStyle}
      title={parts.hover}
      data-buddy-row={asText(asRecord(buddy).userId)}
      onClick={() => onOpenChat(buddy)}
    >
      <strong>
        {dot(parts.state)} <bdi>{asText(asRecord(buddy).displayName)}</bdi> {device}{" "}
        <span style={lighter} title={parts.detail}>
          ({t(parts.statusKey)}) <bdi>{parts.shownDetail}</bdi>
        </span>
      </strong>
      {unread && <span style={unreadMark} title={t("buddies.unread")} data-unread="" />}
    </button>
  );
});
