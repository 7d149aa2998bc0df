// Reading what other windows send: payloads are plain JSON, but nothing in them is trusted.

export type Json = Record<string, unknown>;

export function asObject(value: unknown): Json {
  return typeof value === "object" && value !== null ? (value as Json) : {};
}

export function eventPayload(record: unknown): Json {
  return asObject(asObject(record).payload);
}

export function asArray(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

// Numbers as numbers (a numeric text counts), 0 for anything else.
export function asNumber(value: unknown): number {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? number : 0;
}

export function asText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

export const asFlag = (value: unknown): boolean => value === true;
