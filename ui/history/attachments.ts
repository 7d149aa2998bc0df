// The attachment cache: one file per content, named after its SHA-256 digest.
import { fileExists, joinPath, writeFileBytes } from "../foundation";
import { attachmentsDir } from "./paths";
import type { Attachment, CachedAttachment } from "./types";

export interface AttachmentDownload {
  ok: boolean;
  status: number;
  bytes: Uint8Array<ArrayBuffer>;
}

export type FetchAttachment = (id: string, token: string) => Promise<AttachmentDownload>;

const EXTENSIONS: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
};

const text = (value: unknown): string =>
  value === undefined || value === null ? "" : String(value);

// A missing type reads as "application/octet-stream", which is "bin" too.
export function extensionForMime(mime: unknown): string {
  const type = text(mime).toLowerCase();
  return Object.hasOwn(EXTENSIONS, type) ? (EXTENSIONS[type] ?? "bin") : "bin";
}

// The digest as a file name: 64 hex digits, lower-cased; anything else gives none.
export function cacheNameOf(sha256: unknown): string | undefined {
  const sha = text(sha256);
  return /^[0-9a-f]{64}$/i.test(sha) ? sha.toLowerCase() : undefined;
}

// An id that may stand as one step of the download address.
export function isAttachmentId(id: unknown): boolean {
  const value = text(id);
  return value !== "" && value !== "." && value !== "..";
}

// The SHA-256 digest of the bytes as 64 lower-case hex digits.
async function sha256Hex(bytes: Uint8Array<ArrayBuffer>): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

export interface AttachmentCacheDeps {
  getToken: () => string | null | undefined;
  fetchAttachment: FetchAttachment;
}

// The cached file's path, or none when the attachment is not to be had (no usable id or digest,
// no token, a download refused or of other bytes). Fails when the folder or the path cannot be
// made, the download breaks off or the file cannot be written.
export async function cacheAttachment(
  attachment: Attachment,
  deps: AttachmentCacheDeps,
): Promise<string | undefined> {
  const id = text(attachment.id);
  const name = cacheNameOf(attachment.sha256);
  if (!isAttachmentId(id) || name === undefined) return undefined;
  const folder = await attachmentsDir();
  const path = await joinPath(folder, `${name}.${extensionForMime(attachment.mime)}`);
  if (!path.startsWith(folder) || path.length <= folder.length) return undefined;
  const present = await fileExists(path).catch(() => false);
  if (present) return path;
  let token: string | null | undefined;
  try {
    token = deps.getToken();
  } catch {
    token = undefined;
  }
  if (!token) return undefined;
  const download = await deps.fetchAttachment(id, token);
  if (!download.ok) return undefined;
  // The record's digest names the file: bytes of another content are not kept under it.
  if ((await sha256Hex(download.bytes)) !== name) return undefined;
  await writeFileBytes(path, download.bytes);
  return path;
}

// Each attachment in turn, in the stored form: a copy with `localPath` when it was cached. Fails
// with the first attachment whose caching fails: the message's records are then left as they are.
export async function cacheAttachments(
  attachments: readonly Attachment[],
  deps: AttachmentCacheDeps,
): Promise<CachedAttachment[]> {
  const cached: CachedAttachment[] = [];
  for (const attachment of attachments) {
    const fields: CachedAttachment = { ...attachment };
    delete fields.localPath;
    const localPath = await cacheAttachment(attachment, deps);
    cached.push(localPath === undefined ? fields : { ...fields, localPath });
  }
  return cached;
}
