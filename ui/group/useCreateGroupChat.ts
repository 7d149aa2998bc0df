// The Create button: one hand-over per window, however fast the clicks come.
import { useCallback, useRef, useState } from "react";

import { closeWindow, currentWindow, emitToMainWindow } from "../foundation";
import { handOverGroupChat, type HandOverPorts, MIN_GROUP_BUDDIES } from "./buddySelection";

const hostPorts: HandOverPorts = {
  emitToMain: (event, payload) => emitToMainWindow(event, payload),
  closeOwnWindow: () => closeWindow(currentWindow()),
};

export interface CreateGroupChat {
  creating: boolean;
  create(): Promise<void>;
}

export function useCreateGroupChat(selectedUserIds: readonly number[]): CreateGroupChat {
  // The ref holds the guard: a second click can come before the view has redrawn.
  const busyRef = useRef(false);
  const [creating, setCreating] = useState(false);
  const create = useCallback(async () => {
    if (busyRef.current || selectedUserIds.length < MIN_GROUP_BUDDIES) return;
    busyRef.current = true;
    setCreating(true);
    const outcome = await handOverGroupChat(selectedUserIds, hostPorts);
    // Only a failed emit frees the button; after a hand-over it stays off.
    if (outcome === "emitFailed") {
      busyRef.current = false;
      setCreating(false);
    }
  }, [selectedUserIds]);
  return { creating, create };
}
