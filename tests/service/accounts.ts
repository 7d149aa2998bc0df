import { createHash, randomBytes, randomInt, timingSafeEqual } from "node:crypto";

// Account helpers: password hashes, e-mail addresses and IM IDs.

export function hashPassword(password: string, salt: string): string {
  return createHash("sha256").update(`${salt}:${password}`).digest("hex");
}

export function newSalt(): string {
  return randomBytes(8).toString("hex");
}

export function passwordMatches(password: string, salt: string, hash: string): boolean {
  const given = Buffer.from(hashPassword(password, salt), "hex");
  const stored = Buffer.from(hash, "hex");
  return given.length === stored.length && timingSafeEqual(given, stored);
}

export function normalizeEmail(email: string): string {
  return email.trim().toLowerCase();
}

export function looksLikeEmail(email: string): boolean {
  return /^[^\s@]+@[^\s@]+$/.test(email);
}

// An IM ID is nine digits shown in groups of three: "123 456 789".
export function formatImId(digits: string): string {
  return `${digits.slice(0, 3)} ${digits.slice(3, 6)} ${digits.slice(6, 9)}`;
}

// The digits of a typed IM ID, or undefined when it is not nine digits with optional blanks.
export function imIdDigits(typed: string): string | undefined {
  const digits = typed.replace(/\s+/g, "");
  return /^\d{9}$/.test(digits) ? digits : undefined;
}

export function randomImId(): string {
  return formatImId(String(randomInt(100_000_000, 1_000_000_000)));
}
