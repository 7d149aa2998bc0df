import type { Headers } from "./reply";

// CORS for the application's pages. Every answer to an allowed origin carries these headers,
// errors included, so that a page sees the status instead of a failed load.

export const APP_ORIGIN = "nuvik://localhost";

export function isAllowedOrigin(origin: string | undefined, allowed: ReadonlySet<string>): boolean {
  return origin === undefined || allowed.has(origin);
}

export function corsHeaders(origin: string | undefined, allowed: ReadonlySet<string>): Headers {
  const headers: Headers = {
    "Access-Control-Allow-Headers": "Authorization, Content-Type",
    "Access-Control-Allow-Methods": "GET, POST, PUT, OPTIONS",
    "Access-Control-Max-Age": "600",
    Vary: "Origin",
  };
  // Without an Origin the caller is not a page; the application's origin is named anyway.
  if (origin === undefined) headers["Access-Control-Allow-Origin"] = APP_ORIGIN;
  else if (allowed.has(origin)) headers["Access-Control-Allow-Origin"] = origin;
  return headers;
}
