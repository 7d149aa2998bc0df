// Attachments of the conversation: which ones are images, and fetching them.
import { imageObjectUrl } from "../foundation";
import {
  announceAuthRequired,
  type Attachment,
  attachmentUrl,
  FILE_TIME_LIMIT_MS,
  getToken,
  serviceFetch,
} from "./service";

export type { Attachment };

// An id reaches a request path: an empty one, "." and ".." are never asked for.
export const isUsableAttachmentId = (id: string): boolean => id !== "" && id !== "." && id !== "..";

export const attachmentId = (attachment: Partial<Attachment>): string =>
  typeof attachment.id === "string" ? attachment.id : "";

export const isImageAttachment = (attachment: Partial<Attachment>): boolean =>
  typeof attachment.mime === "string" && attachment.mime.startsWith("image/");

// The object URL of the attachment's bytes, or undefined when there is none to be had or the
// picture is refused for its size.
export async function fetchAttachmentUrl(
  attachment: Partial<Attachment>,
  known: ReadonlyMap<string, string>,
): Promise<string | undefined> {
  const id = attachmentId(attachment);
  if (!isUsableAttachmentId(id)) return undefined;
  const token = getToken();
  if (!token) return undefined;
  const shown = known.get(id);
  if (shown !== undefined) return shown;
  const reply = await serviceFetch(
    attachmentUrl(id),
    { headers: { Authorization: `Bearer ${token}` } },
    FILE_TIME_LIMIT_MS,
  );
  if (!reply.ok) {
    // A refusal of a token that another sign-in has replaced meanwhile is nobody's concern.
    if (reply.status === 401 && token === getToken()) {
      void announceAuthRequired(`http 401 /attachments/${id}`);
    }
    return undefined;
  }
  return imageObjectUrl(await reply.arrayBuffer(), reply.headers.get("Content-Type") ?? "");
}
