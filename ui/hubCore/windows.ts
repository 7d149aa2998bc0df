// What the main window keeps of the other windows: the pace of the taskbar attention they all
// get, the group sessions and their windows, and how fast each window's links open.
import { createGroupSessions, type GroupSessions } from "./groupSessions";
import { createLinkPace, type LinkPace } from "./linkPace";

export const ATTENTION_INTERVAL_MS = 1_200;

// A clock set back does not hold requests off until it has caught up again.
export function withinInterval(now: number, last: number): boolean {
  const since = now - last;
  return last !== 0 && since >= 0 && since < ATTENTION_INTERVAL_MS;
}

// At most one flash in 1,200 ms; the main window's focus frees the next one at once.
export interface AttentionPace {
  // True when a flash may go at `now`, which is noted then.
  take(now: number): boolean;
  reset(): void;
  // For the tests: the time of the last flash, 0 after a reset.
  inspect(): { lastAt: number };
}

export interface OtherWindows {
  attention: AttentionPace;
  groups: GroupSessions;
  links: LinkPace;
}

function createAttentionPace(): AttentionPace {
  let lastAt = 0;
  return {
    take(now) {
      if (withinInterval(now, lastAt)) return false;
      lastAt = now;
      return true;
    },
    reset() {
      lastAt = 0;
    },
    inspect: () => ({ lastAt }),
  };
}

export function createOtherWindows(): OtherWindows {
  return {
    attention: createAttentionPace(),
    groups: createGroupSessions(),
    links: createLinkPace(),
  };
}
