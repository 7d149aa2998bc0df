// The buddy list, the buddy requests and the user's own profile, as the main window uses them.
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
export { loadMyAvatar, pickDefaultAvatar, uploadAvatar } from "./ownAvatar";
export {
  applyStatusMessage,
  changeAwayMessage,
  changeNowPlaying,
  changeStatus,
  checkAutoAway,
  noteUserActivity,
  sendPresenceReport,
  statusMessageFor,
} from "./ownStatus";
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
export { changeDisplayName, switchLanguage } from "./profileSettings";
export { refreshAtStartup, refreshBuddiesSoon, refreshData, type StartupRefresh } from "./refresh";
export { acceptRequest, BLANK_IM_ID_TEXT, declineRequest, submitAddBuddy } from "./requests";
export { truncateText } from "./text";
