// The buddy list's views and models: the list, its rows and dialogs, the profile header, and the
// map of everybody's presence. The main window's operations on them are in ui/hub.
export { AddBuddyDialog, type AddBuddyDialogProps } from "./AddBuddyDialog";
export { BuddyList, type BuddyListProps } from "./BuddyList";
export {
  buddyRowParts,
  buddySearchString,
  detailText,
  DETAIL_MAX,
  hasUnread,
  presenceState,
  statusLabelKey,
  visibleBuddies,
  type BuddyRowParts,
} from "./buddyListModel";
export { PendingRequestsDialog, type PendingRequestsDialogProps } from "./PendingRequestsDialog";
export {
  EMPTY_PRESENCE,
  presenceMapFromSnapshot,
  presenceOf,
  type PresenceInfo,
  type PresenceMap,
} from "./presenceMap";
export { type PresenceDraft, presenceDraft, withPresenceEntries } from "./presenceLayers";
export { ProfileHeader, type ProfileHeaderProps } from "./ProfileHeader";
export { truncateText } from "./text";
