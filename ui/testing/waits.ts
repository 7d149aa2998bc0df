// How long a test waits for what must happen, sized for a busy two-core machine: the one place
// that says so. A pause that shows what must not happen stays short, where it is written.
export const TEST_WAIT_MS = 30_000;

// A test takes several such waits, and its set-up and tear-down more.
export const TEST_TIME_LIMIT_MS = 4 * TEST_WAIT_MS;
