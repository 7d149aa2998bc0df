// Taskbar attention when the pending requests or the buddies grow.
import { useEffect, useRef } from "react";

import { noteCount } from "./growth";
import type { MainWindowHub } from "../hubCore";
import { requestAttention } from "./windowOpeners";

export function useGrowthWatchers(hub: MainWindowHub, pendingCount: number, buddyCount: number) {
  const previousPending = useRef<number | null>(null);
  const previousBuddies = useRef<number | null>(null);
  useEffect(() => {
    if (noteCount(previousPending, pendingCount)) requestAttention(hub);
  }, [hub, pendingCount]);
  useEffect(() => {
    if (noteCount(previousBuddies, buddyCount)) requestAttention(hub);
  }, [hub, buddyCount]);
}
