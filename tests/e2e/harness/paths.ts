import { resolve } from "node:path";

export const repoRoot = resolve(import.meta.dirname, "../../..");
export const clientBinary = process.env.NUVIK_BINARY ?? resolve(repoRoot, "build/test/nuvik");
export const launcher = resolve(import.meta.dirname, "launch.sh");
export const runsDir = resolve(import.meta.dirname, "../.runs");
