// Reading the service's frames: the envelope and one field at a time. A field of the wrong type
// throws FrameFieldError, and the dispatch drops the whole frame.
import type { Attachment } from "../../service";
import type { AnyObject } from "../payload";

// Larger messages are dropped unread: no frame of the protocol comes near this.
export const MAX_FRAME_CHARS = 1024 * 1024;

export class FrameFieldError extends Error {}

export interface Frame {
  type: string;
  data: AnyObject;
}

const isPlainObject = (value: unknown): value is AnyObject =>
  typeof value === "object" && value !== null && !Array.isArray(value);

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
  if (missing(data)) return { type, data: {} };
  if (!isPlainObject(data)) return `${type.slice(0, 40)}: data is not an object`;
  return { type, data };
}

const DECIMAL = /^\s*-?\d+(\.\d+)?\s*$/;

// A number, or a text of digits; 0 when missing or empty.
export function readNumber(data: AnyObject, name: string): number {
  const value = data[name];
  if (missing(value) || value === "") return 0;
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value === "string" && DECIMAL.test(value)) return Number(value);
  throw new FrameFieldError(`${name} is not a number`);
}

// 0 when missing; anything else must be a positive safe integer (it may become a window label).
export function readUserId(data: AnyObject, name: string): number {
  const id = readNumber(data, name);
  if (id === 0) return 0;
  if (!Number.isSafeInteger(id) || id < 0) throw new FrameFieldError(`${name} is not a user id`);
  return id;
}

// A text; the fallback when missing or empty.
export function readText(data: AnyObject, name: string, fallback = ""): string {
  const value = data[name];
  if (missing(value)) return fallback;
  if (typeof value !== "string") throw new FrameFieldError(`${name} is not a text`);
  return value === "" ? fallback : value;
}

// Missing, false, 0 and the empty text are false.
export function readFlag(data: AnyObject, name: string): boolean {
  const value = data[name];
  if (missing(value)) return false;
  if (typeof value === "boolean") return value;
  if (typeof value === "number") return value !== 0 && !Number.isNaN(value);
  if (typeof value === "string") return value !== "" && value !== "0" && value !== "false";
  throw new FrameFieldError(`${name} is not a flag`);
}

export function readList(data: AnyObject, name: string): unknown[] {
  const value = data[name];
  if (missing(value)) return [];
  if (!Array.isArray(value)) throw new FrameFieldError(`${name} is not a list`);
  return value;
}

export function readTexts(data: AnyObject, name: string): string[] {
  const list = readList(data, name);
  if (!list.every((item) => typeof item === "string")) {
    throw new FrameFieldError(`${name} holds more than texts`);
  }
  return list as string[];
}

// Epoch seconds as epoch milliseconds; the time of receipt when missing or not above 0.
export function readTime(data: AnyObject, name: string, now: number): number {
  const seconds = readNumber(data, name);
  const ms = seconds * 1000;
  return seconds > 0 && Number.isFinite(ms) ? ms : now;
}

const ATTACHMENT_TEXTS = ["id", "mime", "filename", "sha256"] as const;

// Each entry an object whose named fields are texts; the fields are kept as received.
export function readAttachments(data: AnyObject, name: string): Attachment[] {
  return readList(data, name).map((item, index) => {
    if (!isPlainObject(item)) throw new FrameFieldError(`${name}[${index}] is not an object`);
    for (const field of ATTACHMENT_TEXTS) {
      if (!missing(item[field]) && typeof item[field] !== "string") {
        throw new FrameFieldError(`${name}[${index}].${field} is not a text`);
      }
    }
    return { ...item } as unknown as Attachment;
  });
}

// Group session ids end up in window labels: letters, digits, "-" and "_" only.
const PLAIN_TOKEN = /^[A-Za-z0-9_-]{1,128}$/;

// "" when missing; a text that is not a plain token throws.
export function readSessionId(data: AnyObject, name = "sessionId"): string {
  const id = readText(data, name);
  if (id !== "" && !PLAIN_TOKEN.test(id)) throw new FrameFieldError(`${name} is not a plain token`);
  return id;
}
