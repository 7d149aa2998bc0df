// Reading the fields of another window's event: nothing in a payload is trusted.
import type { AnyObject } from "../payload";

export function readText(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// A number, or a text that holds one; 0 for anything else.
export function readNumber(value: unknown): number {
  const number = typeof value === "string" && value.trim() !== "" ? Number(value) : value;
  return typeof number === "number" && Number.isFinite(number) ? number : 0;
}

// A user id reaches window labels and paths: only a positive safe integer counts, else 0.
export function readUserId(value: unknown): number {
  const number = readNumber(value);
  return Number.isSafeInteger(number) && number > 0 ? number : 0;
}

export function readList(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

export const isPlainObject = (value: unknown): value is AnyObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);
