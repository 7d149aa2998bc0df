// The session token, kept only in the web view's local storage that every window shares.

export const TOKEN_KEY = "im_token";

export interface TokenClaims {
  // Each claim is present only when it is a finite number greater than 0.
  sub?: number;
  exp?: number;
}

export function getToken(): string | null {
  return localStorage.getItem(TOKEN_KEY);
}

export function setToken(token: string): void {
  localStorage.setItem(TOKEN_KEY, token);
}

export function clearToken(): void {
  localStorage.removeItem(TOKEN_KEY);
}

function decodeBase64Url(part: string): string {
  let base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

function positiveNumber(value: unknown): number | undefined {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : undefined;
}

// The claims of the token's second part, or null when it has none that can be read.
export function readTokenClaims(token: string | null | undefined): TokenClaims | null {
  if (!token) return null;
  const parts = token.split(".");
  if (parts.length < 2) return null;
  try {
    const payload: unknown = JSON.parse(decodeBase64Url(parts[1] ?? ""));
    if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
    const record = payload as Record<string, unknown>;
    const claims: TokenClaims = {};
    const sub = positiveNumber(record.sub);
    const exp = positiveNumber(record.exp);
    if (sub !== undefined) claims.sub = sub;
    if (exp !== undefined) claims.exp = exp;
    return claims;
  } catch {
    return null;
  }
}

// Expired from skewMs before the "exp" claim; a token without a usable "exp" counts as expired.
export function isTokenExpired(token: string | null | undefined, skewMs = 60000): boolean {
  const exp = readTokenClaims(token)?.exp;
  if (exp === undefined) return true;
  const now = Math.floor(Date.now() / 1000);
  return exp <= now + Math.floor(skewMs / 1000);
}
