// The shared library's public entry is a chunk of its own. The page's main script names it (the
// entry sits above every folder that asks for it), and it is loaded only when first asked for.

export type SharedEntry = Readonly<Record<string, unknown>>;

type SharedEntryLoader = () => Promise<SharedEntry>;

let loader: SharedEntryLoader | undefined;
let loading: Promise<SharedEntry> | undefined;

// Called once by the main script (and by the test setup) before anything asks for the entry.
export function setSharedEntryLoader(load: SharedEntryLoader | undefined): void {
  loader = load;
  loading = undefined;
}

// Loads the shared library's public entry on first use; a failed load is tried again next time.
export function importSharedEntryLazily(): Promise<SharedEntry> {
  loading ??= (loader?.() ?? Promise.reject(new Error("The shared entry has no loader"))).catch(
    (error: unknown) => {
      loading = undefined;
      throw error;
    },
  );
  return loading;
}
