import { defineConfig } from "vitest/config";

import { TEST_TIME_LIMIT_MS } from "./harness/wait";

// Tests of the real program: one file at a time, since every file starts its own display.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ["**/*.e2e.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: TEST_TIME_LIMIT_MS,
    hookTimeout: TEST_TIME_LIMIT_MS,
    teardownTimeout: TEST_TIME_LIMIT_MS,
  },
});
