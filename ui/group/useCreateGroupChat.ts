// The Create button: one hand-over per window, however fast the clicks come.
import { useCallback, useRef, useState } from "react";

import { closeWindow, currentWindow, useTranslator } from "../foundation";
import { handOverGroupChat, type HandOverPorts, MIN_GROUP_BUDDIES } from "./buddySelection";
import { emitHeardByMainWindow } from "../contract";

const hostPorts: HandOverPorts = {
  emitToMainWindow: (event, payload) => emitHeardByMainWindow(event, payload),
  closeOwnWindow: () => closeWindow(currentWindow()),
};

export interface CreateGroupChat {
  creating: boolean;
  // Why the last Create did nothing, or null.
  createError: string | null;
  create(): Promise<void>;
}

export function useCreateGroupChat(selectedUserIds: readonly number[]): CreateGroupChat {
  // The ref holds the guard: a second click can come before the view has redrawn.
  const busyRef = useRef(false);
  const t = useTranslator();
  const [creating, setCreating] = useState(false);
  const [createError, setCreateError] = useState<string | null>(null);
  const create = useCallback(async () => {
    if (busyRef.current || selectedUserIds.length < MIN_GROUP_BUDDIES) return;
    busyRef.current = true;
    setCreating(true);
    setCreateError(null);
    const outcome = await handOverGroupChat(selectedUserIds, hostPorts);
    // Only a choice that the main window did not take frees the button; after a hand-over it
    // stays off.
    if (outcome === "notTaken") {
      setCreateError(t("chat.sendFailed"));
      busyRef.current = false;
      setCreating(false);
    }
  }, [selectedUserIds, t]);
  return { creating, createError, create };
}
