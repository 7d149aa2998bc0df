// The references that follow their view values: presence (with the updates not drawn yet) and
// buddies by id.
import { useEffect, useMemo } from "react";

import type { PresenceMap } from "../buddies";
import type { Buddy } from "../service";
import type { MainWindowRefs } from "../hubCore";
import { mirrorPresence } from "./presenceBatch";
import { useMirror } from "./useMirror";

// User id -> buddy; a record whose id is not a number is left out.
export function buddiesById(buddies: readonly Buddy[]): Map<number, Buddy> {
  const map = new Map<number, Buddy>();
  for (const buddy of Array.isArray(buddies) ? buddies : []) {
    const id = Number((buddy as Partial<Buddy> | null)?.userId);
    if (Number.isFinite(id)) map.set(id, buddy);
  }
  return map;
}

export interface MirroredValues {
  presence: PresenceMap;
  buddies: Buddy[];
}

export function useStateMirrors(refs: MainWindowRefs, values: MirroredValues): void {
  const byId = useMemo(() => buddiesById(values.buddies), [values.buddies]);
  useEffect(() => mirrorPresence(refs, values.presence), [refs, values.presence]);
  useMirror(refs.buddiesByIdRef, byId);
}
