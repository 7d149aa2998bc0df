// Taskbar attention when the pending requests or the buddies grow.
import { useEffect } from "react";

import { noteCount } from "./growth";
import type { MainWindowHub } from "../hubCore";
import { requestAttention } from "./windowOpeners";

export function useGrowthWatchers(hub: MainWindowHub, pendingCount: number, buddyCount: number) {
  useEffect(() => {
    if (noteCount(hub.refs.prevPendingCountRef, pendingCount)) requestAttention(hub);
  }, [hub, pendingCount]);
  useEffect(() => {
    if (noteCount(hub.refs.prevBuddyCountRef, buddyCount)) requestAttention(hub);
  }, [hub, buddyCount]);
}
