export const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// How long a test of the real program waits for what must happen, sized for a busy two-core
// machine: the one place that says so (also WebdriverIO's waits, and the test limit). A pause
// that shows what must not happen stays short, where it is written.
export const WAIT_MS = 60_000;
export const TEST_TIME_LIMIT_MS = 5 * WAIT_MS;
// A wait inside a page's script, which the driver lets run for WAIT_MS.
export const IN_PAGE_WAIT_MS = WAIT_MS / 2;

// Polls `probe` until it gives a value other than undefined, or fails after `timeoutMs`.
export async function waitFor<T>(
  what: string,
  probe: () => Promise<T | undefined> | T | undefined,
  timeoutMs = WAIT_MS,
  intervalMs = 50,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ""}`);
    }
    await sleep(intervalMs);
  }
}
