// How a failed request to the service ended, for callers that must tell a service that is away
// from one that refused the session. A request that got no answer (the network failed, the time
// limit ran out, a redirect was refused) and a 5xx answer mean the service is away for now; a 401
// means the token was refused; any other answer, an unreadable reply or a missing token is
// "answered".
import { errorToText, stripRequestPrefix } from "./errors";

export type ServiceFailure = "unreachable" | "token refused" | "answered";

// The request layer's failures begin with the answer's status: "503 maintenance".
const STATUS = /^(\d{3})(?:\s|$)/;
// A failure of the web view's fetch itself, whatever its wording.
const NO_ANSWER_NAMES = new Set(["TypeError", "TimeoutError", "AbortError", "NetworkError"]);

export function serviceFailureOf(error: unknown): ServiceFailure {
  const name: unknown =
    typeof error === "object" && error !== null ? (error as { name?: unknown }).name : undefined;
  if (typeof name === "string" && NO_ANSWER_NAMES.has(name)) return "unreachable";
  const status = Number(STATUS.exec(stripRequestPrefix(errorToText(error)))?.[1]);
  if (status === 401) return "token refused";
  if (status >= 500 && status <= 599) return "unreachable";
  return "answered";
}
