// reauthOpenRef follows reauthOpen.
import type { MainWindowRefs } from "../hubCore";
import { useMirror } from "./useMirror";

export function useReauthOpenMirror(refs: MainWindowRefs, reauthOpen: boolean): void {
  useMirror(refs.reauthOpenRef, reauthOpen);
}
