// The request layer: every authorised request passes through authFetch and ensureOk.
import { getPlatform } from "../foundation";
import { httpBase } from "./config";
import { serviceFetch } from "./serviceFetch";
import { getToken } from "./token";

export const AUTH_REQUIRED_EVENT = "auth:required";

export interface AuthRequiredPayload {
  reason: string;
}

// The reply's body, or its status line when the body is empty or cannot be read.
export async function readErrorBody(reply: Response): Promise<string> {
  try {
    const text = await reply.text();
    if (text !== "") return text;
  } catch {
    // fall back to the status line
  }
  return `${reply.status} ${reply.statusText}`;
}

// Tells every window that the token was refused. Never fails.
export async function announceAuthRequired(reason: string): Promise<void> {
  try {
    const payload: AuthRequiredPayload = { reason };
    await getPlatform().emit(AUTH_REQUIRED_EVENT, payload);
  } catch {
    // no adapter, or the emit failed: nobody to tell
  }
}

// Throws "<status> <text>" for a status outside 200-299. A 401 announces "auth:required", unless
// the request carried a token that has been replaced since (another sign-in already took over).
export async function ensureOk(
  reply: Response,
  path: string,
  usedToken?: string,
): Promise<Response> {
  if (reply.status >= 200 && reply.status <= 299) return reply;
  let text = "";
  try {
    text = await reply.text();
  } catch {
    // an unreadable body counts as empty
  }
  if (reply.status === 401 && (usedToken === undefined || usedToken === getToken())) {
    void announceAuthRequired(`http 401 ${path}`);
  }
  throw new Error(`${reply.status} ${text !== "" ? text : reply.statusText}`.trim());
}

// The stored token, or the "missing token" failure when there is none.
export function requireToken(): string {
  const token = getToken();
  if (!token) throw new Error("missing token");
  return token;
}

function isFormData(body: BodyInit): boolean {
  return typeof FormData !== "undefined" && body instanceof FormData;
}

export async function authFetch(path: string, options: RequestInit = {}): Promise<Response> {
  const token = requireToken();
  const headers = new Headers(options.headers);
  headers.set("Authorization", `Bearer ${token}`);
  const body = options.body;
  if (!headers.has("Content-Type") && body !== undefined && body !== null && !isFormData(body)) {
    headers.set("Content-Type", "application/json");
  }
  const reply = await serviceFetch(`${httpBase()}${path}`, { ...options, headers });
  return ensureOk(reply, path, token);
}
