// The request layer: every request that carries the session token is sent by authorisedFetch,
// which alone writes the token's header and applies the rule for a refused token.
import { getPlatform } from "../foundation";
import {
  DOWNLOAD_STALL_LIMIT_MS,
  FILE_TIME_LIMIT_MS,
  httpBase,
  REQUEST_TIME_LIMIT_MS,
} from "./config";
import { type ExchangeRules, serviceFetch } from "./serviceFetch";
import { getToken } from "./token";

export const AUTH_REQUIRED_EVENT = "auth:required";

export interface AuthRequiredPayload {
  reason: string;
}

// What a request sends: a JSON value, multipart form data (the web view sets its type with the
// boundary), or bytes with their media type.
export type RequestBody =
  | { readonly json: unknown }
  | { readonly form: FormData }
  | { readonly bytes: Blob | ArrayBuffer; readonly type: string };

// "request" for a JSON exchange; "upload" for a file's bytes sent, limited as a whole (the web
// view tells nothing of an upload's progress); "download" for a file's bytes asked for with a GET
// without a body, which may follow a redirect to another origin and ends only at a stall.
export type ExchangeKind = "request" | "upload" | "download";

export interface AuthorisedRequest {
  method?: "GET" | "POST" | "PUT";
  body?: RequestBody;
  cache?: RequestCache;
  // Cancels the request, as the time limit does.
  signal?: AbortSignal;
  exchange?: ExchangeKind;
  // The token read where a series of requests began; the stored one unless given.
  token?: string;
  // "throw": a reply outside 200-299 fails with "<status> <text>"; "reply": it is handed back.
  refused?: "throw" | "reply";
  // "announce": a 401 to the token that is still the stored one asks every window for a new
  // sign-in; "quiet": a 401 is a refusal like any other.
  on401?: "announce" | "quiet";
  // The path the announcement names; the requested path, query included, unless given.
  announcedPath?: string;
}

const EXCHANGE_RULES: Readonly<Record<ExchangeKind, ExchangeRules>> = {
  request: { limitMs: REQUEST_TIME_LIMIT_MS },
  upload: { limitMs: FILE_TIME_LIMIT_MS },
  download: { limitMs: DOWNLOAD_STALL_LIMIT_MS, limit: "stall", followRedirects: true },
};

// A reply that a redirect brought from another origin says nothing about the token, which did
// not go there.
function cameFromService(reply: Response): boolean {
  if (!reply.redirected) return true;
  try {
    return new URL(reply.url).origin === new URL(httpBase()).origin;
  } catch {
    return false;
  }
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

// "<status> <body>", or the status text when the body is empty or unreadable; trimmed.
export async function refusalText(reply: Response): Promise<string> {
  let text = "";
  try {
    text = await reply.text();
  } catch {
    // an unreadable body counts as empty
  }
  return `${reply.status} ${text !== "" ? text : reply.statusText}`.trim();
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

function headersAndBody(token: string, body: RequestBody | undefined) {
  const headers = new Headers({ Authorization: `Bearer ${token}` });
  if (body === undefined) return { headers };
  if ("json" in body) {
    headers.set("Content-Type", "application/json");
    return { headers, body: JSON.stringify(body.json) };
  }
  if ("form" in body) return { headers, body: body.form };
  headers.set("Content-Type", body.type);
  return { headers, body: body.bytes };
}

// Sends `HTTP_BASE` + path with the token. Without a token it fails with "missing token" and
// sends nothing. A refusal of a token that another sign-in has replaced meanwhile is announced
// to nobody.
export async function authorisedFetch(
  path: string,
  request: AuthorisedRequest = {},
): Promise<Response> {
  const token = request.token ?? getToken();
  if (!token) throw new Error("missing token");
  const init: RequestInit = headersAndBody(token, request.body);
  if (request.method !== undefined) init.method = request.method;
  if (request.cache !== undefined) init.cache = request.cache;
  if (request.signal !== undefined) init.signal = request.signal;
  const rules = EXCHANGE_RULES[request.exchange ?? "request"];
  const reply = await serviceFetch(`${httpBase()}${path}`, init, rules);
  if (reply.ok) return reply;
  const refusedToken = reply.status === 401 && cameFromService(reply);
  if (refusedToken && request.on401 !== "quiet" && token === getToken()) {
    void announceAuthRequired(`http 401 ${request.announcedPath ?? path}`);
  }
  if (request.refused === "reply") return reply;
  throw new Error(await refusalText(reply));
}
