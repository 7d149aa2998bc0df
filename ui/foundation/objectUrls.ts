import { isShowableImage } from "./imageSize";

// Object URLs for bytes from the service. They carry one of these image types, or none, so a
// reply can never be shown as a page or a script.
const IMAGE_TYPES: readonly string[] = [
  "image/png",
  "image/jpeg",
  "image/gif",
  "image/webp",
  "image/bmp",
  "image/x-icon",
  "image/vnd.microsoft.icon",
  "image/avif",
];

export function safeImageType(type: string): string {
  const base = (type.split(";")[0] ?? "").trim().toLowerCase();
  return IMAGE_TYPES.includes(base) ? base : "";
}

// Undefined when the bytes are no picture that may be shown: the caller keeps its placeholder.
export function imageObjectUrl(bytes: ArrayBuffer, type: string): string | undefined {
  if (!isShowableImage(new Uint8Array(bytes))) return undefined;
  return URL.createObjectURL(new Blob([bytes], { type: safeImageType(type) }));
}

export function revokeObjectUrl(url: string): void {
  try {
    URL.revokeObjectURL(url);
  } catch {
    // already gone
  }
}
