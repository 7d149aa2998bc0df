// The service calls of this window, in one place.
export {
  attachmentPath,
  authorisedFetch,
  type Attachment,
  clearToken,
  fetchUserAvatar,
  getToken,
  hasSessionToken,
  uploadAttachment,
} from "../service";
