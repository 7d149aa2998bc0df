// CPU time of a process and everything it started, from /proc/<pid>/stat (user + system), for
// figures that hold on a loaded machine: time on a core, not time on the clock.
import { readFileSync } from "node:fs";

import { processTree } from "../../tests/e2e/harness/memory";

// The kernel's clock ticks a second (USER_HZ): 100 on every Linux build this runs on.
const TICKS_PER_SECOND = 100;

export interface TreeCpu {
  totalMs: number;
  byName: Map<string, number>;
}

// CPU time used so far by the process tree of `root`, in ms; processes that have ended count
// no more.
export function treeCpu(root: number): TreeCpu {
  const byName = new Map<string, number>();
  let totalMs = 0;
  for (const pid of processTree(root)) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      // Fields after the name: state is the first, utime the 12th and stime the 13th.
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const ms = ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
      totalMs += ms;
      byName.set(name, (byName.get(name) ?? 0) + ms);
    } catch {
      // gone meanwhile
    }
  }
  return { totalMs, byName };
}

// What each process name used between two readings, "name ms, …", largest first.
export function cpuSplit(before: TreeCpu, after: TreeCpu): string {
  return [...after.byName]
    .map(([name, ms]) => [name, ms - (before.byName.get(name) ?? 0)] as const)
    .filter(([, ms]) => ms > 0)
    .sort((a, b) => b[1] - a[1])
    .map(([name, ms]) => `${name} ${ms.toFixed(0)} ms`)
    .join(", ");
}
