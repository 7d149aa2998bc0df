import { imageTypeOf, isShowableImage } from "./imageSize";

// A stored picture kept as a base64 data URL, checked like the bytes it was made from: the URL
// with the type that its bytes' signature names (a copy cached from a reply of another type says
// "application/octet-stream"), or "" when it holds no picture that may be shown.
export function showableImageDataUrl(dataUrl: string): string {
  const match = /^data:[^,]*;base64,/i.exec(dataUrl);
  if (!match) return "";
  const payload = dataUrl.slice(match[0].length);
  let text: string;
  try {
    text = atob(payload);
  } catch {
    return "";
  }
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  if (!isShowableImage(bytes)) return "";
  const prefix = `data:${imageTypeOf(bytes) ?? ""};base64,`;
  return match[0] === prefix ? dataUrl : `${prefix}${payload}`;
}
