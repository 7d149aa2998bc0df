// Attachments of the conversation: which ones are images, and fetching them.
import { imageObjectUrl } from "../foundation";
import { type Attachment, attachmentPath, authorisedFetch, getToken } from "./serviceCalls";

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
  // A 401 names the id as it is, not encoded.
  const reply = await authorisedFetch(attachmentPath(id), {
    token,
    exchange: "download",
    refused: "reply",
    announcedPath: `/attachments/${id}`,
  });
  if (!reply.ok) return undefined;
  return imageObjectUrl(await reply.arrayBuffer(), reply.headers.get("Content-Type") ?? "");
}
