// Runs the start-up sequence once; when the view goes away, the stored teardown runs.
import { useEffect } from "react";

import type { MainWindowHub } from "../hubCore";
import { runStartup } from "./startup";

export function useStartup(hub: MainWindowHub, isLeaving: () => boolean): void {
  useEffect(() => {
    let mounted = true;
    void runStartup(hub, () => mounted && !isLeaving());
    return () => {
      mounted = false;
      const cleanup = window.__im_cleanup__;
      if (typeof cleanup === "function") cleanup();
      window.__im_cleanup__ = null;
    };
  }, [hub, isLeaving]);
}
