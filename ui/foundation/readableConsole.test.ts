import { describe, expect, it } from "vitest";

import { installReadableConsole } from "./readableConsole";

// A console that records what reaches it, level by level.
function recordingConsole() {
  const written: [string, unknown[]][] = [];
  const level =
    (name: string) =>
    (...values: unknown[]) => {
      written.push([name, values]);
    };
  const target = {
    debug: level("debug"),
    info: level("info"),
    log: level("log"),
    warn: level("warn"),
    error: level("error"),
  };
  return { target, written };
}

describe("installReadableConsole", () => {
  it("hands every level one readable line", () => {
    const { target, written } = recordingConsole();
    installReadableConsole(target);
    target.log("[Desktop] Full presence state:", new Map([[2, { state: "away" }]]));
    target.warn("saveSettings failed", new Error("disk full"));
    target.error({ code: 7 });
    target.info("%s joined", "Bob");
    target.debug(new Set([1]));
    expect(written).toEqual([
      ["log", ['[Desktop] Full presence state: Map(1) {2 => {"state":"away"}}']],
      ["warn", ["saveSettings failed Error: disk full"]],
      ["error", ['{"code":7}']],
      ["info", ["Bob joined"]],
      ["debug", ["Set(1) {1}"]],
    ]);
  });

  it("formats once when installed twice", () => {
    const { target, written } = recordingConsole();
    installReadableConsole(target);
    installReadableConsole(target);
    target.log("value:", "text");
    expect(written).toEqual([["log", ["value: text"]]]);
  });
});
