// Reading the service's frames: the envelope and one field at a time. A `data` that is no object
// (a list, a text, a number) has no fields: every field reads as missing. Numbers are taken as
// their numeric value (0 when missing, empty or not numeric) and texts as the value as text (""
// when missing), whatever JSON type the service chose; an object or a list where a text, a number
// or a flag is expected counts as missing. Only values that would reach a window label unchecked throw
// FrameFieldError (a user id that is no positive safe integer, a session id that is no plain
// token), and the dispatch drops the whole frame for them.
import type { Attachment } from "../../service";
import {
  type AnyObject,
  isPlainObject,
  isUserId,
  readAttachments as readAttachmentRecords,
} from "../../contract";

// Larger messages are dropped unread: no frame of the protocol comes near this.
export const MAX_FRAME_CHARS = 1024 * 1024;

export class FrameFieldError extends Error {}

export interface Frame {
  type: string;
  data: AnyObject;
}

const missing = (value: unknown) => value === undefined || value === null;

// The frame, or the reason why the text is none.
export function parseFrame(text: string): Frame | string {
  if (text.length > MAX_FRAME_CHARS) return `too large (${text.length} characters)`;
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return "not JSON";
  }
  if (!isPlainObject(parsed)) return "not an object";
  const { type, data } = parsed;
  if (typeof type !== "string" || type === "") return "no type";
  // A frame that names no fields is still the frame: "NUDGE_RECV" and "BUDDY_ADDED" need none.
  return { type, data: isPlainObject(data) ? data : {} };
}

// A decimal number written as text: "12", " -3.5 ", "1e3". Each part can match in one way only,
// so that a long text costs one pass.
const DECIMAL = /^\s*[-+]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][-+]?\d+)?\s*$/;

// A number, or a text that writes one in decimals ("0x10" is none); 0 for anything else.
export function readDecimal(data: AnyObject, name: string): number {
  const value = data[name];
  const number =
    typeof value === "number"
      ? value
      : typeof value === "string" && DECIMAL.test(value)
        ? Number(value)
        : 0;
  return Number.isFinite(number) ? number : 0;
}

// 0 when missing or not numeric; any other number must be a positive safe integer, since it
// becomes a window label.
export function readUserId(data: AnyObject, name: string): number {
  const id = readDecimal(data, name);
  if (id === 0) return 0;
  if (!isUserId(id)) throw new FrameFieldError(`${name} is not a user id`);
  return id;
}

// The value as text: a number or a flag as it is written; an object or a list counts as missing.
function textOf(value: unknown): string {
  if (typeof value === "string") return value;
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// A text; the fallback when missing or empty.
export function readText(data: AnyObject, name: string, fallback = ""): string {
  const text = textOf(data[name]);
  return text === "" ? fallback : text;
}

// Missing, false, 0, the empty text, "0" and "false" are false; so is an object or a list.
export function readFlag(data: AnyObject, name: string): boolean {
  const value = data[name];
  if (typeof value === "boolean") return value;
  if (typeof value === "number") return value !== 0;
  if (typeof value === "string") return value !== "" && value !== "0" && value !== "false";
  return false;
}

// The list as received; anything that is not a list counts as missing.
export function readList(data: AnyObject, name: string): unknown[] {
  const value = data[name];
  return Array.isArray(value) ? value : [];
}

// Each entry as text; entries that are missing, objects or lists are left out.
export function readTexts(data: AnyObject, name: string): string[] {
  return readList(data, name)
    .filter((item) => !missing(item) && typeof item !== "object")
    .map(textOf);
}

// Epoch seconds as epoch milliseconds; the time of receipt when missing or not above 0.
export function readTime(data: AnyObject, name: string, now: number): number {
  const seconds = readDecimal(data, name);
  const ms = seconds * 1000;
  return seconds > 0 && Number.isFinite(ms) ? ms : now;
}

// The attachment records in a field, read by ui/contract's reader at its strictest.
export function readAttachments(data: AnyObject, name: string): Attachment[] {
  return readAttachmentRecords(data[name]);
}

// Group session ids end up in window labels: letters, digits, "-" and "_" only.
const PLAIN_TOKEN = /^[A-Za-z0-9_-]{1,128}$/;

// "" when missing; a text that is not a plain token throws.
export function readSessionId(data: AnyObject, name = "sessionId"): string {
  const id = readText(data, name);
  if (id !== "" && !PLAIN_TOKEN.test(id)) throw new FrameFieldError(`${name} is not a plain token`);
  return id;
}
