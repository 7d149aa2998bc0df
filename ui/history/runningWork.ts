// The store's work still running (appends, attachment changes, migrations), for a flush to wait
// for.
export interface RunningWork {
  // Keeps `work` until it settles, and hands it back.
  track<T>(work: Promise<T>): Promise<T>;
  list(): Promise<unknown>[];
}

export function createRunningWork(): RunningWork {
  const running = new Set<Promise<unknown>>();
  return {
    track(work) {
      running.add(work);
      void work.finally(() => running.delete(work)).catch(() => undefined);
      return work;
    },
    list: () => [...running],
  };
}
