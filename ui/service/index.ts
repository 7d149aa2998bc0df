export {
  DEFAULT_HTTP_BASE,
  FILE_TIME_LIMIT_MS,
  HTTP_BASE,
  REQUEST_TIME_LIMIT_MS,
  WS_URL,
  deriveWsUrl,
  readBuildSetting,
} from "./config";
export { TIMED_OUT_MESSAGE } from "./serviceFetch";
export { openServiceSocket, setSocketSetupForTests, type SocketSetup } from "./socketSetup";
export {
  TOKEN_KEY,
  clearToken,
  getToken,
  isTokenExpired,
  readTokenClaims,
  setToken,
  type TokenClaims,
} from "./token";
export {
  AUTH_REQUIRED_EVENT,
  authorisedFetch,
  readErrorBody,
  type AuthorisedRequest,
  type AuthRequiredPayload,
  type RequestBody,
  type ExchangeKind,
} from "./request";
export {
  acceptBuddy,
  attachmentPath,
  attachmentUrl,
  declineBuddy,
  fetchUserAvatar,
  getAllPresence,
  getMe,
  getMessageHistory,
  getUnreadCounts,
  isOwnServiceUrl,
  listBuddies,
  listDefaultAvatars,
  listPending,
  login,
  markAsRead,
  registerInviteOnly,
  requestBuddy,
  sendMessage,
  serviceUrl,
  setDefaultAvatar,
  thumbnailUrl,
  updateMe,
  uploadAttachment,
  uploadMyAvatar,
  type Attachment,
  type Buddy,
  type DefaultAvatarItem,
  type LoginReply,
  type MessageHistoryReply,
  type OwnProfile,
  type PendingRequest,
  type PresenceEntry,
  type SendMessageResult,
  type ServerHistoryMessage,
  type UnreadCountsReply,
} from "./api";
export { errorToText, stripRequestPrefix, toUserErrorMessage, type ErrorOptions } from "./errors";
export { serviceFailureOf, type ServiceFailure } from "./failure";
export { hasSessionToken } from "./sessionToken";
// The push-subscription helpers are part of the shared library entry only (ui/libraryEntry).
