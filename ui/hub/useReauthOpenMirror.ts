// reauthOpenRef follows reauthOpen.
import type { MainWindowRefs } from "./hubTypes";
import { useMirror } from "./useMirror";

export function useReauthOpenMirror(refs: MainWindowRefs, reauthOpen: boolean): void {
  useMirror(refs.reauthOpenRef, reauthOpen);
}
