// myUserIdRef follows the loaded profile: a positive safe integer, else 0.
import { useMemo } from "react";

import type { OwnProfile } from "../service";
import type { MainWindowRefs } from "../hubCore";
import { useMirror } from "./useMirror";
import { asObject, isUserId } from "../contract";

export function ownUserIdOf(me: OwnProfile | null): number {
  const id = Number(asObject(me).userId);
  return isUserId(id) ? id : 0;
}

export function useOwnUserId(refs: MainWindowRefs, me: OwnProfile | null): void {
  useMirror(
    refs.myUserIdRef,
    useMemo(() => ownUserIdOf(me), [me]),
  );
}
