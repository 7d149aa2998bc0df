// The attachment cache as the store offers it: the cache's rules bound to the token and to a
// download, by default the service's.
import { attachmentPath, authorisedFetch } from "../service";
import {
  type AttachmentDownload,
  cacheAttachment,
  cacheAttachments,
  type FetchAttachment,
} from "./attachments";
import type { Attachment, CachedAttachment } from "./types";

export interface AttachmentCacheOptions {
  getToken: () => string | null | undefined;
  fetchAttachment?: FetchAttachment;
}

export interface AttachmentCache {
  // None when the attachment is not to be had; fails when the download breaks off or the file
  // cannot be written.
  cacheAttachment(attachment: Attachment): Promise<string | undefined>;
  // Fails as soon as one attachment's caching fails.
  cacheAttachments(attachments: readonly Attachment[]): Promise<CachedAttachment[]>;
}

// A refusal, a 401 included, only leaves the attachment uncached: the cache runs in the
// background and asks nobody to sign in again.
async function downloadAttachment(id: string, token: string): Promise<AttachmentDownload> {
  const response = await authorisedFetch(attachmentPath(id), {
    token,
    exchange: "download",
    refused: "reply",
    on401: "quiet",
  });
  const bytes = response.ok ? new Uint8Array(await response.arrayBuffer()) : new Uint8Array();
  return { ok: response.ok, status: response.status, bytes };
}

export function createAttachmentCache(options: AttachmentCacheOptions): AttachmentCache {
  const deps = {
    getToken: options.getToken,
    fetchAttachment: options.fetchAttachment ?? downloadAttachment,
  };
  return {
    cacheAttachment: (attachment) => cacheAttachment(attachment, deps),
    cacheAttachments: (attachments) => cacheAttachments(attachments, deps),
  };
}
