// myUserIdRef follows the loaded profile: a positive safe integer, else 0.
import { useMemo } from "react";

import type { OwnProfile } from "../service";
import type { MainWindowRefs } from "./hubTypes";
import { asObject } from "./payload";
import { useMirror } from "./useMirror";

export function ownUserIdOf(me: OwnProfile | null): number {
  const id = Number(asObject(me).userId);
  return Number.isSafeInteger(id) && id > 0 ? id : 0;
}

export function useOwnUserId(refs: MainWindowRefs, me: OwnProfile | null): void {
  useMirror(
    refs.myUserIdRef,
    useMemo(() => ownUserIdOf(me), [me]),
  );
}
