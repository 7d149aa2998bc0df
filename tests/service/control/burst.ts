import type { Hub } from "../ws/hub";

// Many raw frames at a steady rate, for tests of a client under a flood.

export interface BurstInput {
  // Without a user: every socket, also those that have not said HELLO.
  userId?: number;
  // Sent in turn, over and over, until `count` have gone out.
  texts: string[];
  count: number;
  perSecond: number;
}

export interface BurstResult {
  // Frames put on sockets, over all targets (a socket that closed meanwhile gets none).
  sent: number;
  durationMs: number;
}

const TICK_MS = 10;
const MAX_COUNT = 10_000_000;

function checkBurst({ texts, count, perSecond }: BurstInput): void {
  if (texts.length === 0) throw new Error("a burst needs at least one text");
  if (!Number.isSafeInteger(count) || count < 0 || count > MAX_COUNT) {
    throw new Error(`count is an integer from 0 to ${MAX_COUNT}`);
  }
  if (!Number.isFinite(perSecond) || perSecond <= 0) throw new Error("perSecond is above 0");
}

// After t ms, perSecond * t / 1000 texts are due. Every tick sends what is due, so a busy event
// loop makes the groups larger rather than the rate lower.
export function sendBurst(hub: Hub, input: BurstInput): Promise<BurstResult> {
  checkBurst(input);
  const { userId, texts, count, perSecond } = input;
  const started = Date.now();
  let issued = 0;
  let sent = 0;
  return new Promise((resolve) => {
    const tick = () => {
      const due = Math.min(count, Math.floor(((Date.now() - started) * perSecond) / 1000) + 1);
      for (; issued < due; issued++) {
        const text = texts[issued % texts.length] ?? "";
        for (const conn of hub.select(userId)) if (hub.sendText(conn, text)) sent++;
      }
      if (issued >= count) resolve({ sent, durationMs: Date.now() - started });
      else setTimeout(tick, TICK_MS);
    };
    tick();
  });
}
