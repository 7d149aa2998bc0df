// After a change of either status, the status message of the displayed one.
import { useEffect } from "react";

import { applyStatusMessage } from "./ownProfile/ownStatus";
import type { ChosenStatus, EffectiveStatus, MainWindowHub } from "../hubCore";

export const displayedStatus = (status: ChosenStatus, effective: EffectiveStatus): string =>
  status === "auto" ? effective : status;

export function useStatusMessage(
  hub: MainWindowHub,
  status: ChosenStatus,
  effectiveStatus: EffectiveStatus,
): void {
  useEffect(() => {
    applyStatusMessage(hub, displayedStatus(status, effectiveStatus));
  }, [hub, status, effectiveStatus]);
}
