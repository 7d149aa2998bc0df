// Reading page queries and event payloads, with the field coercions every receiver uses.

export type PayloadObject = Record<string, unknown>;

// The first value of the parameter in the page's query, decoded as a form query.
export function getQueryParam(name: string, search: string = location.search): string {
  return new URLSearchParams(search).get(name) ?? "";
}

export function asObject(value: unknown): PayloadObject {
  return typeof value === "object" && value !== null ? (value as PayloadObject) : {};
}

export function eventPayload(record: unknown): PayloadObject {
  return asObject(asObject(record).payload);
}

export function readText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// A number, or a text of digits; 0 for anything else.
export function readNumber(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value !== "string" || value.trim() === "") return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
}
