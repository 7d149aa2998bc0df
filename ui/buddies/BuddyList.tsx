// The buddy list: a search field and one row per shown buddy, of which only those in view are in
// the page. It keeps no state of its own beyond the scroll position.
import { type CSSProperties, memo, useCallback, useLayoutEffect, useMemo, useRef } from "react";

import { palette, useTranslator } from "../foundation";
import type { Buddy } from "../service";
import {
  asRecord,
  hasUnread,
  matchingBuddies,
  orderBuddies,
  type UnreadCounts,
} from "./buddyListModel";
import { BuddyRow } from "./BuddyRow";
import { type PresenceMap, presenceOf } from "./presenceMap";
import { WindowedRows } from "./WindowedRows";

export interface BuddyListProps {
  buddies: readonly Buddy[];
  presence: PresenceMap;
  query: string;
  onQueryChange(text: string): void;
  onOpenChat(buddy: Buddy): void;
  unreadCounts?: UnreadCounts | null;
}

const column: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  height: "100%",
  minHeight: 0,
};
const heading: CSSProperties = { margin: "0 0 6px", fontSize: 15 };
const count: CSSProperties = { fontWeight: 400, color: palette.mutedText };
const search: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  padding: "6px 8px",
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  marginBottom: 6,
};
const rows: CSSProperties = { flex: 1, minHeight: 0, overflowY: "auto" };
const empty: CSSProperties = { color: palette.mutedText, padding: "6px 2px" };
const NO_BUDDIES: readonly Buddy[] = [];

// The buddies an unread map marks: the rows show whether a buddy has unread messages, not how
// many.
function markedIds(counts: UnreadCounts | null | undefined): string[] {
  if (!counts || typeof counts !== "object") return [];
  return Object.keys(counts).filter((id) => hasUnread(counts, id));
}

// Rendered again only when one of its props changes, and for a new unread map only when it marks
// other buddies: a received message raises a count that the list does not show.
export function sameListProps(before: BuddyListProps, after: BuddyListProps): boolean {
  const keys = new Set([...Object.keys(before), ...Object.keys(after)]) as Set<
    keyof BuddyListProps
  >;
  for (const key of keys) {
    if (key !== "unreadCounts" && !Object.is(before[key], after[key])) return false;
  }
  if (before.unreadCounts === after.unreadCounts) return true;
  const was = markedIds(before.unreadCounts);
  const now = new Set(markedIds(after.unreadCounts));
  return was.length === now.size && was.every((id) => now.has(id));
}

export const BuddyList = memo(function BuddyList({
  buddies,
  presence,
  query,
  onQueryChange,
  onOpenChat,
  unreadCounts,
}: BuddyListProps) {
  const t = useTranslator();
  // The rows get one callback for the list's life, which calls the newest handler.
  const openChatRef = useRef(onOpenChat);
  useLayoutEffect(() => {
    openChatRef.current = onOpenChat;
  });
  const openChat = useCallback((buddy: Buddy) => openChatRef.current(buddy), []);
  console.log("[BuddyList] Rendering with presence:", presence, "unreadCounts:", unreadCounts);
  const all = Array.isArray(buddies) ? buddies : NO_BUDDIES;
  // A keystroke only filters the ordered list; a presence change orders it anew.
  const ordered = useMemo(() => orderBuddies(all, presence), [all, presence]);
  const shown = useMemo(() => matchingBuddies(ordered, query), [ordered, query]);
  return (
    <div style={column}>
      <h3 style={heading}>
        {t("buddies.title")}{" "}
        <span style={count}>
          ({shown.buddies.length}/{all.length})
        </span>
      </h3>
      <input
        type="search"
        style={search}
        value={query}
        placeholder={t("buddies.searchPlaceholder")}
        onChange={(event) => onQueryChange(event.target.value)}
      />
      {shown.buddies.length === 0 ? (
        <div style={rows}>
          <div style={empty}>{t(all.length === 0 ? "buddies.noneYet" : "buddies.noMatches")}</div>
        </div>
      ) : (
        <WindowedRows
          style={rows}
          items={shown.buddies}
          renderRow={(buddy, index) => {
            const userId = asRecord(buddy).userId;
            return (
              <BuddyRow
                key={shown.keys[index]}
                buddy={buddy}
                info={presenceOf(presence, userId)}
                unread={hasUnread(unreadCounts, userId)}
                onOpenChat={openChat}
              />
            );
          }}
        />
      )}
    </div>
  );
}, sameListProps);
