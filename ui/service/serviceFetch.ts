// The one way out to the service: every request is sent by serviceFetch, those with the session
// token through authorisedFetch (request.ts).
//
// Redirects: none is followed. A request with the password or the token must follow none; one
// without could follow a redirect that stays on the service's origin, but the web view's fetch
// cannot tell where a redirect leads without following it (a "manual" answer is opaque). So a
// redirect fails the request as the web view fails one to a service it cannot reach, and nothing
// goes to the address it names.
//
// Time limit: the whole exchange, the answer's body included, ends at the limit; a request that
// has run out of time fails with "The request timed out".
import { REQUEST_TIME_LIMIT_MS } from "./config";

export const TIMED_OUT_MESSAGE = "The request timed out";

// Statuses whose answer has no body (the Response constructor refuses one for them).
const NULL_BODY_STATUSES: ReadonlySet<number> = new Set([101, 103, 204, 205, 304]);

function timedOut(): Error {
  const error = new Error(TIMED_OUT_MESSAGE);
  error.name = "TimeoutError";
  return error;
}

// The answer read whole, so that its body arrives within the limit too.
async function readWhole(reply: Response): Promise<Response> {
  const body = NULL_BODY_STATUSES.has(reply.status) ? null : await reply.arrayBuffer();
  return new Response(body, {
    status: reply.status,
    statusText: reply.statusText,
    headers: reply.headers,
  });
}

export async function serviceFetch(
  url: string,
  init: RequestInit = {},
  timeLimitMs: number = REQUEST_TIME_LIMIT_MS,
): Promise<Response> {
  const controller = new AbortController();
  let outOfTime = false;
  const timer = setTimeout(() => {
    outOfTime = true;
    controller.abort();
  }, timeLimitMs);
  // The caller's own signal still cancels the request.
  const callerSignal = init.signal ?? undefined;
  const passOnAbort = () => controller.abort();
  if (callerSignal?.aborted) controller.abort();
  callerSignal?.addEventListener("abort", passOnAbort);
  try {
    const reply = await fetch(url, { ...init, redirect: "error", signal: controller.signal });
    return await readWhole(reply);
  } catch (error) {
    if (outOfTime) throw timedOut();
    throw error;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", passOnAbort);
  }
}
