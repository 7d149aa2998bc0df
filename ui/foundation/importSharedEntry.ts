import type * as Shared from "../shared";

export type SharedEntry = typeof Shared;

let loading: Promise<SharedEntry> | undefined;

// Loads the shared library's public entry on first use; a failed load is tried again next time.
export function importSharedEntryLazily(): Promise<SharedEntry> {
  loading ??= import("../shared").catch((error: unknown) => {
    loading = undefined;
    throw error;
  });
  return loading;
}
