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
// Time limit: the whole exchange, the answer's body included, ends at the limit; a request that
// has run out of time fails with "The request timed out".
import { REQUEST_TIME_LIMIT_MS } from "./config";

export const TIMED_OUT_MESSAGE = "The request timed out";

export interface ExchangeRules {
  limitMs: number;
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

// The answer read whole, so that its body arrives within the limit too. It keeps the address it
// came from and whether a redirect led there.
async function readWhole(reply: Response): Promise<Response> {
  const body = NULL_BODY_STATUSES.has(reply.status) ? null : await reply.arrayBuffer();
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
  const { limitMs, followRedirects = false } =
    typeof rules === "number" ? { limitMs: rules } : rules;
  const follow = followRedirects && isBodylessGet(init);
  const controller = new AbortController();
  let outOfTime = false;
  const timer = setTimeout(() => {
    outOfTime = true;
    controller.abort();
  }, limitMs);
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
    return await readWhole(reply);
  } catch (error) {
    if (outOfTime) throw timedOut();
    throw error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", passOnAbort);
  }
}
