// The service's base addresses and the time limits of its requests. All are fixed when the page
// loads; the build may override them.

export const DEFAULT_HTTP_BASE = "https://api.nuvik.im";

// The build's Vite variables; any failure reading them gives nothing.
export function readBuildSetting(name: string, env: unknown = import.meta.env): string | undefined {
  try {
    if (typeof env !== "object" || env === null) return undefined;
    const value: unknown = (env as Record<string, unknown>)[name];
    return typeof value === "string" && value !== "" ? value : undefined;
  } catch {
    return undefined;
  }
}

export function deriveWsUrl(base: string): string {
  const trimmed = base.endsWith("/") ? base.slice(0, -1) : base;
  if (trimmed.startsWith("https://")) return `wss://${trimmed.slice("https://".length)}/ws`;
  if (trimmed.startsWith("http://")) return `ws://${trimmed.slice("http://".length)}/ws`;
  if (trimmed.startsWith("wss://") || trimmed.startsWith("ws://")) return `${trimmed}/ws`;
  return `ws://${trimmed}/ws`;
}

export const HTTP_BASE: string = readBuildSetting("VITE_NUVIK_HTTP_BASE") ?? DEFAULT_HTTP_BASE;

export const WS_URL: string = readBuildSetting("VITE_NUVIK_WS_URL") ?? deriveWsUrl(HTTP_BASE);

// Long enough for a slow link: a JSON request, and a file's bytes sent (an attachment, an avatar)
// of up to a few megabytes. A download has no limit on the whole: it ends when no byte has come
// for as long as a request may take.
export const DEFAULT_REQUEST_TIME_LIMIT_MS = 30_000;
export const DEFAULT_FILE_TIME_LIMIT_MS = 120_000;

// A whole number of milliseconds from the build (test builds shorten the limits), else the default.
export function readTimeLimit(name: string, fallback: number, env: unknown = import.meta.env) {
  const value = Number(readBuildSetting(name, env));
  return Number.isSafeInteger(value) && value > 0 ? value : fallback;
}

export const REQUEST_TIME_LIMIT_MS: number = readTimeLimit(
  "VITE_NUVIK_REQUEST_TIME_LIMIT_MS",
  DEFAULT_REQUEST_TIME_LIMIT_MS,
);

export const FILE_TIME_LIMIT_MS: number = readTimeLimit(
  "VITE_NUVIK_FILE_TIME_LIMIT_MS",
  DEFAULT_FILE_TIME_LIMIT_MS,
);

export const DOWNLOAD_STALL_LIMIT_MS: number = REQUEST_TIME_LIMIT_MS;

let testHttpBase: string | undefined;

// The base every request of this folder is built on: HTTP_BASE, unless a test points it elsewhere.
export function httpBase(): string {
  return testHttpBase ?? HTTP_BASE;
}

export function setHttpBaseForTests(base: string | undefined): void {
  testHttpBase = base;
}
