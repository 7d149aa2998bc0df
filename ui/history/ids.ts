// User ids that may reach a path, and the own id read from the session token.

export { isUserId } from "../contract";

function decodeBase64Url(part: string): string {
  let base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

// The token's "sub" claim, when it is a number greater than 0.
export function tokenSubject(token: string | null | undefined): number | undefined {
  if (!token) return undefined;
  const parts = token.split(".");
  const payload = parts[1];
  if (parts.length < 2 || payload === undefined) return undefined;
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(payload));
    if (typeof claims !== "object" || claims === null) return undefined;
    const sub = Number((claims as Record<string, unknown>).sub);
    return Number.isFinite(sub) && sub > 0 ? sub : undefined;
  } catch {
    return undefined;
  }
}
