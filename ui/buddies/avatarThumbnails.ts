// The default avatars' thumbnails for the picker: fetched one after another, in list order.
import { imageObjectUrl } from "../foundation";
import { authorisedFetch, type DefaultAvatarItem, thumbnailUrl } from "../service";
import { asText } from "./text";

export interface ThumbnailDownload {
  token: string;
  // Aborted when the picker closes or the list changes: the loop stops, a request in flight too.
  signal: AbortSignal;
  onThumbnail(id: string, objectUrl: string): void;
}

// Never fails. An item that cannot be fetched, or whose picture is refused, keeps its
// placeholder; a 401 is not announced.
// An address that would leave the service's origin is never requested.
export async function downloadThumbnails(
  items: readonly DefaultAvatarItem[],
  { token, signal, onThumbnail }: ThumbnailDownload,
): Promise<void> {
  for (const item of items) {
    if (signal.aborted) return;
    const path = asText(item.url);
    if (thumbnailUrl(path) === undefined) continue;
    try {
      const reply = await authorisedFetch(path, {
        token,
        signal,
        exchange: "download",
        refused: "reply",
        on401: "quiet",
      });
      if (!reply.ok) continue;
      const bytes = await reply.arrayBuffer();
      if (signal.aborted) return;
      const objectUrl = imageObjectUrl(bytes, reply.headers.get("Content-Type") ?? "");
      if (objectUrl !== undefined) onThumbnail(asText(item.id), objectUrl);
    } catch {
      // skipped
    }
  }
}
