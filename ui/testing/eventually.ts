// Waits until `check` passes, for tests in Node's environment where Testing Library's `waitFor`
// has no document to watch; as long as every other wait.
import { vi } from "vitest";

import { TEST_WAIT_MS } from "./waits";

export const eventually = <T>(check: () => T | Promise<T>): Promise<T> =>
  vi.waitFor(check, { timeout: TEST_WAIT_MS, interval: 20 });
