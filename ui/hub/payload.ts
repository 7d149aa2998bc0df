// Small readers for values that come from other windows or the service.

export type AnyObject = Record<string, unknown>;

// The value itself when it is an object (lists included), else a new empty object.
export function asObject(value: unknown): AnyObject {
  return typeof value === "object" && value !== null ? (value as AnyObject) : {};
}

// The payload of a delivered window event, or an empty object.
export function eventPayload(record: unknown): AnyObject {
  const payload = asObject(record).payload;
  return typeof payload === "object" && payload !== null ? (payload as AnyObject) : {};
}

// Every run of white space becomes one blank; the ends are trimmed.
export function collapseWhitespace(text: unknown): string {
  return String(text ?? "")
    .replace(/\s+/g, " ")
    .trim();
}
