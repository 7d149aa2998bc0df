// "auth:required" from any window opens the re-authentication dialog, for as long as the view
// is mounted.
import { useEffect } from "react";

import { listenEvent, type StopListening } from "../foundation";
import { AUTH_REQUIRED_EVENT } from "../service";
import type { MainWindowHub } from "../hubCore";
import { authRequiredReason, requireReauth } from "./reauthPrompt";

export function useAuthRequiredListener(hub: MainWindowHub): void {
  useEffect(() => {
    let stop: StopListening | undefined;
    let mounted = true;
    listenEvent(AUTH_REQUIRED_EVENT, (record) => {
      const reason = authRequiredReason(record.payload, record.sender);
      if (reason !== null) requireReauth(hub, reason);
    }).then(
      (stopListening) => {
        if (mounted) stop = stopListening;
        else stopListening();
      },
      () => undefined,
    );
    return () => {
      mounted = false;
      stop?.();
    };
  }, [hub]);
}
