// The id a window gives a message the user sends (chat and group alike), before the service
// gives it one of its own.

interface UuidSource {
  randomUUID?: () => string;
}

// The source and time are the page's own unless a test gives them.
export function newClientMsgId(
  source: UuidSource | null = globalThis.crypto ?? null,
  now: number = Date.now(),
): string {
  if (typeof source?.randomUUID === "function") {
    try {
      return source.randomUUID();
    } catch {
      // not offered here (an insecure context): the fallback below
    }
  }
  const digits = Math.random().toString(16).split(".")[1] ?? "0";
  return `c_${now}_${digits}`;
}
