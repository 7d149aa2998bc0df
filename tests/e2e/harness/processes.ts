// Every process a test starts is recorded here and stopped by its process id, also when the test
// fails or the runner is interrupted.
import { type ChildProcess, spawn, type SpawnOptions } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";

import { runsDir } from "./paths";

const running = new Set<ChildProcess>();

export function startProcess(command: string, args: string[], options: SpawnOptions = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
  running.add(child);
  child.once("exit", () => running.delete(child));
  return child;
}

export async function stopProcess(child: ChildProcess, graceMs = 3000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((resolve) => child.once("exit", () => resolve()));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), graceMs);
  await exited;
  clearTimeout(timer);
}

export function killPid(pid: number, signal: NodeJS.Signals = "SIGKILL"): void {
  try {
    process.kill(pid, signal);
  } catch {
    // already gone
  }
}

export function isAlive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

// The processes whose HOME is `home` or lies below it. A client's session bus, the
// accessibility bus it starts and the web processes are not children of anything the tests
// started once their parents are gone, but they all keep the client's HOME.
export function processesOfHome(home: string): number[] {
  const found: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    try {
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      const value = environ.find((line) => line.startsWith("HOME="))?.slice("HOME=".length);
      if (value !== undefined && (value === home || value.startsWith(`${home}/`))) {
        found.push(Number(entry));
      }
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

// Ends every process that still runs with a HOME of the tests'.
export function killProcessesOfHome(home: string): void {
  for (const pid of processesOfHome(home)) killPid(pid);
}

export async function stopAll(): Promise<void> {
  await Promise.all([...running].map((child) => stopProcess(child)));
  killProcessesOfHome(runsDir);
}

process.once("exit", () => {
  for (const child of running) child.kill("SIGKILL");
});

// Collects a process's output, for the failure message of a test.
export function captureOutput(child: ChildProcess): () => string {
  let text = "";
  const append = (chunk: Buffer) => {
    text = (text + chunk.toString()).slice(-20_000);
  };
  child.stdout?.on("data", append);
  child.stderr?.on("data", append);
  return () => text;
}
