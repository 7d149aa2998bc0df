import { defineConfig } from "vitest/config";

import { TEST_TIME_LIMIT_MS } from "./ui/testing/waits";

export default defineConfig({
  test: {
    include: ["ui/**/*.test.{ts,tsx}", "tests/service/**/*.test.ts"],
    environment: "jsdom",
    restoreMocks: true,
    setupFiles: ["ui/testing/setup.ts"],
    testTimeout: TEST_TIME_LIMIT_MS,
    hookTimeout: TEST_TIME_LIMIT_MS,
  },
});
