import { describe, expect, it } from "vitest";

import { type ServiceFailure, serviceFailureOf } from "./failure";
import { TIMED_OUT_MESSAGE } from "./serviceFetch";

const named = (name: string, message: string) => Object.assign(new Error(message), { name });

describe("serviceFailureOf", () => {
  it.each<[string, ServiceFailure, unknown]>([
    ["the web view's network failure", "unreachable", new TypeError("Load failed")],
    ["Node's network failure", "unreachable", new TypeError("fetch failed")],
    ["a request out of time", "unreachable", named("TimeoutError", TIMED_OUT_MESSAGE)],
    ["an aborted request", "unreachable", named("AbortError", "The operation was aborted.")],
    ["503 with a text", "unreachable", new Error("503 maintenance")],
    ["502 without one", "unreachable", new Error("502")],
    ["500 after a request prefix", "unreachable", new Error("GET /buddies failed: 500 oops")],
    ["401", "token refused", new Error("401 bad token")],
    ["403", "answered", new Error("403 forbidden")],
    ["404", "answered", new Error("404 not found")],
    ["a status inside the text only", "answered", new Error("user 503 not found")],
    ["an unreadable reply", "answered", new SyntaxError("Unexpected token < in JSON")],
    ["no token", "answered", new Error("missing token")],
    ["a text", "unreachable", "503 maintenance"],
    ["nothing", "answered", undefined],
  ])("%s: %s", (_name, expected, error) => {
    expect(serviceFailureOf(error)).toBe(expected);
  });
});
