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

import { getToken } from "../service";

export const hasToken = (): boolean => Boolean(getToken());
