// Reading what another window sends (and what the service replies): payloads are plain JSON, but
// nothing in them is trusted. Each reader takes one value and never throws.

export type AnyObject = Record<string, unknown>;

// The value itself when it is an object (lists included), else a new empty object.
export function asObject(value: unknown): AnyObject {
  return typeof value === "object" && value !== null ? (value as AnyObject) : {};
}

// An object that is not a list.
export const isPlainObject = (value: unknown): value is AnyObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

// The payload of a delivered window event, or an empty object.
export function eventPayload(record: unknown): AnyObject {
  return asObject(asObject(record).payload);
}

// A text as it is; a number or a truth value as its text; "" for anything else.
export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean" || typeof value === "bigint") {
    return String(value);
  }
  return "";
}

// A finite number, or a text that Number() reads as one (" 12 ", "1e3", "0x10"); 0 for anything
// else. The service's frames are read more strictly (decimal texts only, ui/hub/frames/read.ts).
export function asNumber(value: unknown): number {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? number : 0;
}

// True only for true itself.
export const asFlag = (value: unknown): boolean => value === true;

export function asList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

// A user id reaches window labels and paths: only a positive safe integer counts.
export const isUserId = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value > 0;

// The user id in a value read as by asNumber, or 0 when it is none.
export function asUserId(value: unknown): number {
  const number = asNumber(value);
  return isUserId(number) ? number : 0;
}

// Every run of white space becomes one blank; the ends are trimmed.
export function collapseWhitespace(text: unknown): string {
  return String(text ?? "")
    .replace(/\s+/g, " ")
    .trim();
}
