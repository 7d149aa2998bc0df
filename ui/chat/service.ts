// The service calls of this window, in one place.
export {
  attachmentPath,
  authorisedFetch,
  type Attachment,
  clearToken,
  fetchUserAvatar,
  getToken,
  uploadAttachment,
} from "../service";
export { hasSessionToken } from "../contract";
