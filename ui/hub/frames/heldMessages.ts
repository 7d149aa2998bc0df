// One-to-one messages the client holds already. The service sends a message again until it is
// acknowledged, and the acknowledgement waits for the day file: a connection that drops in
// between, or a client that ends, gets the message a second time. A message whose id the client
// knows (this session, the cached messages kept for the chat window, or the day file) is
// acknowledged again and nothing more; a message without an id is always new.
import type { Settings } from "../../foundation";
import { dayKeyOf } from "../../history";
import type { MainWindowHub } from "../../hubCore";
import { asObject } from "../../contract";

export interface Arrival {
  fromUserId: number;
  // The service's id, "" when it sent none.
  msgId: string;
  ts: number;
}

// Ids of this session's messages; the oldest go first beyond this many.
const SESSION_IDS_KEPT = 10_000;

interface ArrivalState {
  seen: Set<string>;
  // Arrivals are decided one after the other, so that a copy is never taken for new while the
  // message it repeats is still being looked up.
  queue: Promise<void>;
}

// By main window's connection, whose frames they are.
const states = new WeakMap<MainWindowHub["connection"], ArrivalState>();

type HeldHub = Pick<MainWindowHub, "connection" | "history" | "settings">;

function stateOf(hub: HeldHub): ArrivalState {
  let state = states.get(hub.connection);
  if (!state) {
    state = { seen: new Set(), queue: Promise.resolve() };
    states.set(hub.connection, state);
  }
  return state;
}

const sessionKey = ({ fromUserId, msgId }: Arrival) => `${fromUserId}:${msgId}`;

// True the first time this session sees the message.
function noteSeen(state: ArrivalState, arrival: Arrival): boolean {
  const key = sessionKey(arrival);
  if (state.seen.has(key)) return false;
  state.seen.add(key);
  if (state.seen.size > SESSION_IDS_KEPT) {
    const oldest = state.seen.values().next();
    if (!oldest.done) state.seen.delete(oldest.value);
  }
  return true;
}

// Among the messages kept for the sender's chat window.
function isCachedMessage(settings: Settings, { fromUserId, msgId }: Arrival): boolean {
  const list: unknown = asObject(asObject(settings.profile).cachedMessages)[String(fromUserId)];
  return Array.isArray(list) && list.some((entry) => asObject(entry).msgId === msgId);
}

async function isInDayFile(hub: HeldHub, arrival: Arrival): Promise<boolean> {
  const { history } = hub;
  const me = history.currentUserId();
  if (!me) return false;
  const day = await history.loadDay(me, arrival.fromUserId, dayKeyOf(arrival.ts));
  return day.some((record) => asObject(record).id === arrival.msgId);
}

async function isHeld(hub: HeldHub, arrival: Arrival, firstSeen: boolean) {
  if (arrival.msgId === "") return false;
  if (!firstSeen || isCachedMessage(hub.settings.current(), arrival)) return true;
  return isInDayFile(hub, arrival);
}

// Calls `receive` for a message new to the client and `again` for one it holds, in the order the
// messages arrived. Neither runs after the main window has gone away.
export function onArrival(
  hub: HeldHub,
  arrival: Arrival,
  receive: () => void,
  again: () => void,
): void {
  const state = stateOf(hub);
  const firstSeen = arrival.msgId === "" || noteSeen(state, arrival);
  state.queue = state.queue
    .then(async () => {
      // A day file that cannot be read holds nothing.
      const held = await isHeld(hub, arrival, firstSeen).catch(() => false);
      if (hub.connection.isStopped()) return;
      if (held) again();
      else receive();
    })
    .catch((err: unknown) => console.error("[WebSocket] Handling of MSG_RECV failed:", err));
}
