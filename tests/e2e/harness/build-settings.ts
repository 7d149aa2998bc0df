// Settings the client under test was built with, read from the CMake cache beside its binary.
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { DEFAULT_REQUEST_TIME_LIMIT_MS } from "../../../ui/service/config";
import { clientBinary } from "./paths";

export function buildSetting(name: string): string | undefined {
  const cache = join(dirname(clientBinary), "CMakeCache.txt");
  if (!existsSync(cache)) return undefined;
  const line = readFileSync(cache, "utf8")
    .split("\n")
    .find((entry) => entry.startsWith(`${name}:`));
  const value = line?.slice(line.indexOf("=") + 1).trim();
  return value === undefined || value === "" ? undefined : value;
}

// The time limit of the client's service requests other than file transfers: the build's own,
// else the product's.
export function requestTimeLimitOfBuild(): number {
  const value = Number(buildSetting("NUVIK_REQUEST_TIME_LIMIT_MS"));
  return Number.isSafeInteger(value) && value > 0 ? value : DEFAULT_REQUEST_TIME_LIMIT_MS;
}
