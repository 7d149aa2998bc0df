// The page's timer handles, and one timeout that an owner keeps, starts anew and cancels.
export type Timer = ReturnType<typeof setTimeout>;
export type Interval = ReturnType<typeof setInterval>;

export interface KeptTimeout {
  // `run` after `ms`, in place of the one waiting.
  start(ms: number, run: () => void): void;
  // True when one was waiting.
  cancel(): boolean;
  // When the waiting one is due, null when none waits.
  dueAt(): number | null;
}

export function keptTimeout(): KeptTimeout {
  let timer: Timer | null = null;
  let due: number | null = null;
  const cancel = (): boolean => {
    if (timer === null) return false;
    clearTimeout(timer);
    timer = null;
    due = null;
    return true;
  };
  return {
    start(ms, run) {
      cancel();
      due = Date.now() + ms;
      timer = setTimeout(() => {
        timer = null;
        due = null;
        run();
      }, ms);
    },
    cancel,
    dueAt: () => due,
  };
}
