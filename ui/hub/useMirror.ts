// A reference that follows a view value after every change of it.
import { type RefObject, useEffect } from "react";

export function useMirror<T>(mirrorRef: RefObject<T>, value: T): void {
  useEffect(() => {
    mirrorRef.current = value;
  }, [mirrorRef, value]);
}
