import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["ui/**/*.test.{ts,tsx}", "tests/service/**/*.test.ts"],
    environment: "jsdom",
    restoreMocks: true,
    setupFiles: ["ui/testing/setup.ts"],
    testTimeout: 20_000,
    hookTimeout: 30_000,
  },
});
