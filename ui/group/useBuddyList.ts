// The buddy list as the service gives it, read once when the picker opens.
import { useEffect, useState } from "react";

import { type Buddy, listBuddies } from "../service";

export interface BuddyListState {
  buddies: Buddy[];
  loading: boolean;
}

export function useBuddyList(): BuddyListState {
  const [state, setState] = useState<BuddyListState>({ buddies: [], loading: true });
  useEffect(() => {
    let active = true;
    listBuddies().then(
      (buddies) => {
        if (active) setState({ buddies: Array.isArray(buddies) ? buddies : [], loading: false });
      },
      (error: unknown) => {
        console.error("Failed to load buddies:", error);
        if (active) setState({ buddies: [], loading: false });
      },
    );
    return () => {
      active = false;
    };
  }, []);
  return state;
}
