// Memory of a process and everything it started, from /proc/<pid>/smaps_rollup, for tests and
// benchmarks alike.
import { readdirSync, readFileSync } from "node:fs";

export interface TreeMemory {
  pssMiB: number;
  rssMiB: number;
  // Private pages only (Private_Clean + Private_Dirty): not shared with any other process.
  ussMiB: number;
  processes: { pid: number; name: string; pssMiB: number }[];
}

interface ProcessInfo {
  pid: number;
  parent: number;
  name: string;
}

function processes(): ProcessInfo[] {
  const found: ProcessInfo[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      // The name is in parentheses and may hold spaces: the parent id follows the last ")".
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      found.push({ pid: Number(entry), parent, name });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// The root, then what each of its children started, depth first, in the order /proc lists them.
function treeOf(root: number, all: readonly ProcessInfo[]): number[] {
  const children = new Map<number, number[]>();
  for (const info of all)
    children.set(info.parent, [...(children.get(info.parent) ?? []), info.pid]);
  const tree: number[] = [];
  const visit = (pid: number) => {
    tree.push(pid);
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return tree;
}

// The process and everything it started, by id.
export function processTree(root: number): number[] {
  return treeOf(root, processes());
}

const field = (text: string, name: string): number =>
  Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)?.[1] ?? 0);

// Nothing for a process that has gone.
export function treeMemory(root: number): TreeMemory {
  const result: TreeMemory = { pssMiB: 0, rssMiB: 0, ussMiB: 0, processes: [] };
  const all = processes();
  const names = new Map(all.map((info) => [info.pid, info.name]));
  if (!names.has(root)) return result;
  for (const pid of treeOf(root, all)) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      const pss = field(rollup, "Pss") / 1024;
      result.pssMiB += pss;
      result.rssMiB += field(rollup, "Rss") / 1024;
      result.ussMiB += (field(rollup, "Private_Clean") + field(rollup, "Private_Dirty")) / 1024;
      result.processes.push({ pid, name: names.get(pid) ?? "", pssMiB: pss });
    } catch {
      // not readable, or gone
    }
  }
  return result;
}

// Proportional set size of the process tree, in KiB.
export function treePssKiB(root: number): number {
  let total = 0;
  for (const pid of processTree(root)) {
    try {
      total += field(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"), "Pss");
    } catch {
      // not readable, or gone
    }
  }
  return total;
}

// WebKit processes on the machine outside the given trees: they share library pages with the
// measured ones and so lower their PSS (see platform-notes §8).
export function otherWebKitProcesses(excludedRoots: readonly number[]): number {
  const all = processes();
  const excluded = new Set(excludedRoots.flatMap((root) => treeOf(root, all)));
  return all.filter((info) => /^WebKit/.test(info.name) && !excluded.has(info.pid)).length;
}
