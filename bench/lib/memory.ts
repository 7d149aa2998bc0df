// Memory of a process and all its descendants, from /proc/<pid>/smaps_rollup.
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
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      found.push({ pid: Number(entry), parent, name });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

const field = (text: string, name: string): number =>
  Number(new RegExp(`^${name}:\\s+(\\d+)`, "m").exec(text)?.[1] ?? 0);

export function treeMemory(root: number): TreeMemory {
  const all = processes();
  const children = new Map<number, ProcessInfo[]>();
  for (const info of all) children.set(info.parent, [...(children.get(info.parent) ?? []), info]);
  const result: TreeMemory = { pssMiB: 0, rssMiB: 0, ussMiB: 0, processes: [] };
  const visit = (info: ProcessInfo) => {
    try {
      const rollup = readFileSync(`/proc/${info.pid}/smaps_rollup`, "utf8");
      const pss = field(rollup, "Pss") / 1024;
      result.pssMiB += pss;
      result.rssMiB += field(rollup, "Rss") / 1024;
      result.ussMiB += (field(rollup, "Private_Clean") + field(rollup, "Private_Dirty")) / 1024;
      result.processes.push({ pid: info.pid, name: info.name, pssMiB: pss });
    } catch {
      // not readable, or gone
    }
    for (const child of children.get(info.pid) ?? []) visit(child);
  };
  const rootInfo = all.find((info) => info.pid === root);
  if (rootInfo) visit(rootInfo);
  return result;
}

// WebKit processes on the machine outside the given trees: they share library pages with the
// measured ones and so lower their PSS (see platform-notes §8).
export function otherWebKitProcesses(excludedRoots: readonly number[]): number {
  const all = processes();
  const excluded = new Set<number>();
  for (const root of excludedRoots) {
    const stack = [root];
    while (stack.length > 0) {
      const pid = stack.pop() ?? 0;
      excluded.add(pid);
      for (const info of all) if (info.parent === pid) stack.push(info.pid);
    }
  }
  return all.filter((info) => /^WebKit/.test(info.name) && !excluded.has(info.pid)).length;
}
