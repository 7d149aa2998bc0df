// The other windows' events, for as long as the view is mounted.
import { useEffect } from "react";

import { installEventBridge } from "./eventBridge";
import type { MainWindowHub } from "../hubCore";

export function useEventBridge(hub: MainWindowHub): void {
  useEffect(() => installEventBridge(hub), [hub]);
}
