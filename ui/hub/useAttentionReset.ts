// The taskbar attention reset on focus and on "activity:clear", while the view is mounted.
import { useEffect } from "react";

import { installAttentionReset } from "./attention";
import type { MainWindowHub } from "../hubCore";

export function useAttentionReset(hub: MainWindowHub): void {
  useEffect(() => installAttentionReset(hub), [hub]);
}
