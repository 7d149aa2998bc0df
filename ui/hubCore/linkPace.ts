// How fast links from one window open: a few at once, then one every little while, which a
// person clicking links never notices and a page that asks without end cannot get past.
export const LINK_BURST = 5;
export const LINK_REFILL_MS = 2_000;

interface Allowance {
  left: number;
  at: number;
}

export interface LinkPace {
  // True when a link from the window may open now; each true uses one up.
  take(window: string, now: number): boolean;
}

export function createLinkPace(): LinkPace {
  const allowances = new Map<string, Allowance>();
  return {
    take(window, now) {
      const kept = allowances.get(window) ?? { left: LINK_BURST, at: now };
      const regained = Math.floor(Math.max(0, now - kept.at) / LINK_REFILL_MS);
      const allowance =
        regained > 0
          ? {
              left: Math.min(LINK_BURST, kept.left + regained),
              at: kept.at + regained * LINK_REFILL_MS,
            }
          : kept;
      if (allowance.left >= LINK_BURST) allowance.at = now;
      const allowed = allowance.left > 0;
      if (allowed) allowance.left -= 1;
      allowances.set(window, allowance);
      return allowed;
    },
  };
}
