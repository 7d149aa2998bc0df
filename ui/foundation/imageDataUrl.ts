import { isShowableImage } from "./imageSize";

// A stored picture kept as a base64 data URL, checked like the bytes it was made from: the URL
// itself, or "" when it holds no picture that may be shown.
export function showableImageDataUrl(dataUrl: string): string {
  const match = /^data:image\/[^,]*;base64,/i.exec(dataUrl);
  if (!match) return "";
  let text: string;
  try {
    text = atob(dataUrl.slice(match[0].length));
  } catch {
    return "";
  }
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return isShowableImage(bytes) ? dataUrl : "";
}
