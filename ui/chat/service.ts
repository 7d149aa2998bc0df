// The service calls of this window, in one place.
export {
  announceAuthRequired,
  attachmentUrl,
  type Attachment,
  clearToken,
  FILE_TIME_LIMIT_MS,
  fetchUserAvatar,
  getToken,
  serviceFetch,
  uploadAttachment,
} from "../service";
export { hasSessionToken } from "../contract";
