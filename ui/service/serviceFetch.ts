// The one way out to the service: every request is sent by serviceFetch, those with the session
// token through authorisedFetch (request.ts).
//
// Redirects: only a download follows one, that is a GET without a body that asks for a file's
// bytes (an attachment, an avatar, a thumbnail), which a service may serve from a storage origin.
// The web view follows http and https only and carries no Authorization header to another origin
// (it asks that origin's leave for the header in a preflight, then sends the request without
// it). Every other request follows none: the sign-in and the account creation carry the
// password, the rest a body or an answer that only the service may give. Such a redirect fails
// the request as the web view fails one to a service it cannot reach, and nothing goes to the
// address it names: the web view's fetch cannot tell where a redirect leads without following
// it (a "manual" answer is opaque).
//
// Time limit: a request ends at its limit, the answer's body included; a download ends only
// when no byte has come for its limit, from the request to the answer's head and then between
// two pieces of the body, however long it takes in all. A request that has run out of time fails
// with "The request timed out".
import { REQUEST_TIME_LIMIT_MS } from "./config";

export const TIMED_OUT_MESSAGE = "The request timed out";

export interface ExchangeRules {
  limitMs: number;
  // "whole" (the default): the exchange ends at the limit; "stall": when no byte came for it.
  limit?: "whole" | "stall";
  // Honoured for a GET without a body only.
  followRedirects?: boolean;
}

// Statuses whose answer has no body (the Response constructor refuses one for them).
const NULL_BODY_STATUSES: ReadonlySet<number> = new Set([101, 103, 204, 205, 304]);
const FOLLOWED_SCHEMES: ReadonlySet<string> = new Set(["http:", "https:"]);

function timedOut(): Error {
  const error = new Error(TIMED_OUT_MESSAGE);
  error.name = "TimeoutError";
  return error;
}

const isBodylessGet = (init: RequestInit) =>
  (init.method ?? "GET").toUpperCase() === "GET" && (init.body === undefined || init.body === null);

// Where a followed answer came from, as the web view would refuse it: http and https only.
function checkFinalAddress(reply: Response): void {
  if (!reply.redirected) return;
  let scheme = "";
  try {
    scheme = new URL(reply.url).protocol;
  } catch {
    // no address: refused below
  }
  if (!FOLLOWED_SCHEMES.has(scheme)) throw new TypeError("Load failed");
}

// The body piece by piece, each piece telling that bytes came.
async function readPieces(body: ReadableStream<Uint8Array>, onBytes: () => void) {
  const reader = body.getReader();
  const pieces: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    pieces.push(value);
    size += value.byteLength;
    onBytes();
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.byteLength;
  }
  return bytes.buffer;
}

// The answer read whole, so that its body arrives within the limit too. It keeps the address it
// came from and whether a redirect led there.
async function readWhole(reply: Response, onBytes?: () => void): Promise<Response> {
  let body: ArrayBuffer | null = null;
  if (!NULL_BODY_STATUSES.has(reply.status)) {
    body =
      onBytes && reply.body ? await readPieces(reply.body, onBytes) : await reply.arrayBuffer();
  }
  const whole = new Response(body, {
    status: reply.status,
    statusText: reply.statusText,
    headers: reply.headers,
  });
  Object.defineProperties(whole, {
    url: { value: reply.url },
    redirected: { value: reply.redirected },
  });
  return whole;
}

export async function serviceFetch(
  url: string,
  init: RequestInit = {},
  rules: ExchangeRules | number = REQUEST_TIME_LIMIT_MS,
): Promise<Response> {
  const {
    limitMs,
    limit = "whole",
    followRedirects = false,
  } = typeof rules === "number" ? { limitMs: rules } : rules;
  const follow = followRedirects && isBodylessGet(init);
  const controller = new AbortController();
  let outOfTime = false;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const startClock = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      outOfTime = true;
      controller.abort();
    }, limitMs);
  };
  startClock();
  const onBytes = limit === "stall" ? startClock : undefined;
  // The caller's own signal still cancels the request.
  const callerSignal = init.signal ?? undefined;
  const passOnAbort = () => controller.abort();
  if (callerSignal?.aborted) controller.abort();
  callerSignal?.addEventListener("abort", passOnAbort);
  try {
    const reply = await fetch(url, {
      ...init,
      redirect: follow ? "follow" : "error",
      signal: controller.signal,
    });
    checkFinalAddress(reply);
    onBytes?.();
    return await readWhole(reply, onBytes);
  } catch (error) {
    if (outOfTime) throw timedOut();
    throw error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", passOnAbort);
  }
}
