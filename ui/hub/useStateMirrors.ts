// presenceRef follows the view's map, with the updates not drawn yet on top.
import { useEffect } from "react";

import type { PresenceMap } from "../buddies";
import type { MainWindowRefs } from "../hubCore";
import { mirrorPresence } from "./presenceBatch";

export function useStateMirrors(refs: MainWindowRefs, values: { presence: PresenceMap }): void {
  useEffect(() => mirrorPresence(refs, values.presence), [refs, values.presence]);
}
