// What the buddy list shows: which buddies, in which order, and each row's texts.
import { presenceRank } from "../foundation";
import type { Buddy } from "../service";
import { type PresenceInfo, type PresenceMap, presenceOf } from "./presenceMap";
import { asText, truncateText } from "./text";

export type UnreadCounts = Readonly<Record<string, unknown>>;

export const DETAIL_MAX = 25;

const KNOWN_STATES = new Set(["online", "away", "busy"]);

// The runtime's default collation, as a person alphabetises.
const collator = new Intl.Collator();

// "offline" when missing or empty; any other text as given.
export function presenceState(info: PresenceInfo): string {
  return asText(info.state) || "offline";
}

export function statusLabelKey(state: string): string {
  return `buddies.status.${KNOWN_STATES.has(state) ? state : "offline"}`;
}

export function searchText(query: string): string {
  return query.trim().toLowerCase();
}

// Display name, IM ID, note and now-playing text joined with blanks, so a search can span two.
export function buddySearchString(buddy: Buddy, info: PresenceInfo): string {
  const record = asRecord(buddy);
  return [record.displayName, record.imId, info.note, info.nowPlaying]
    .map(asText)
    .join(" ")
    .toLowerCase();
}

// What one buddy list gives, whatever the presence: the buddies' indexes ordered by name alone
// (equal names in the service's order), and each row's key by index. Worked out once per list.
interface ListOrder {
  byName: Int32Array;
  keys: string[];
}

const listOrders = new WeakMap<readonly Buddy[], ListOrder>();

function listOrderOf(buddies: readonly Buddy[]): ListOrder {
  const known = listOrders.get(buddies);
  if (known && known.byName.length === buddies.length) return known;
  const names = buddies.map((buddy) => asText(asRecord(buddy).displayName));
  const byName = names.map((_, index) => index);
  byName.sort((a, b) => collator.compare(names[a] ?? "", names[b] ?? "") || a - b);
  const order = { byName: Int32Array.from(byName), keys: rowKeys(buddies) };
  listOrders.set(buddies, order);
  return order;
}

// The whole list in its order, for one buddy list and one presence map; a search only filters it.
export interface OrderedBuddies {
  buddies: readonly Buddy[];
  // Each row's key: the user id, made unique when the service repeats one.
  keys: readonly string[];
  presence: PresenceMap;
  // Each buddy's search string, made at the first search.
  searchStrings: string[] | null;
}

// By presence rank, then by name; equal ones keep the service's order. There are four ranks, so
// the name order is dealt out to one run per rank instead of sorted again. Plain loops: this runs
// at every presence change, over every buddy.
const RANKS = 4;

export function orderBuddies(buddies: readonly Buddy[], presence: PresenceMap): OrderedBuddies {
  const { byName, keys } = listOrderOf(buddies);
  const count = buddies.length;
  const ranks = new Uint8Array(count);
  // starts[rank]: where that rank's run begins.
  const starts = new Int32Array(RANKS + 1);
  for (let index = 0; index < count; index += 1) {
    const info = presenceOf(presence, asRecord(buddies[index]).userId);
    const rank = presenceRank(presenceState(info));
    ranks[index] = rank;
    starts[rank + 1] = (starts[rank + 1] ?? 0) + 1;
  }
  for (let rank = 1; rank <= RANKS; rank += 1) {
    starts[rank] = (starts[rank] ?? 0) + (starts[rank - 1] ?? 0);
  }
  const ordered: Buddy[] = new Array<Buddy>(count);
  const orderedKeys: string[] = new Array<string>(count);
  for (const index of byName) {
    const rank = ranks[index] ?? 0;
    const at = starts[rank] ?? 0;
    starts[rank] = at + 1;
    ordered[at] = buddies[index] as Buddy;
    orderedKeys[at] = keys[index] ?? "";
  }
  return { buddies: ordered, keys: orderedKeys, presence, searchStrings: null };
}

export interface ShownBuddies {
  buddies: readonly Buddy[];
  keys: readonly string[];
}

// The ordered buddies that the search text finds.
export function matchingBuddies(ordered: OrderedBuddies, query: string): ShownBuddies {
  const search = searchText(query);
  if (search === "") return ordered;
  ordered.searchStrings ??= ordered.buddies.map((buddy) =>
    buddySearchString(buddy, presenceOf(ordered.presence, asRecord(buddy).userId)),
  );
  const buddies: Buddy[] = [];
  const keys: string[] = [];
  ordered.searchStrings.forEach((text, index) => {
    if (!text.includes(search)) return;
    buddies.push(ordered.buddies[index] as Buddy);
    keys.push(ordered.keys[index] ?? "");
  });
  return { buddies, keys };
}

// Filtered by the search text, then by presence rank and name; equal ones keep the service's order.
export function visibleBuddies(
  buddies: readonly Buddy[],
  presence: PresenceMap,
  query: string,
): Buddy[] {
  return [...matchingBuddies(orderBuddies(buddies, presence), query).buddies];
}

// Away and busy: note, music, IM ID; everybody else: music, note, IM ID.
export function detailText(buddy: Buddy, info: PresenceInfo): string {
  const note = asText(info.note).trim();
  const playing = asText(info.nowPlaying).trim();
  const music = playing === "" ? "" : `♪ ${playing}`;
  const state = presenceState(info);
  const order = state === "away" || state === "busy" ? [note, music] : [music, note];
  return order.find((text) => text !== "") ?? asText(asRecord(buddy).imId).trim();
}

export interface BuddyRowParts {
  state: string;
  statusKey: string;
  detail: string;
  shownDetail: string;
  // The row's hover text: the note as received, when there is one.
  hover: string | undefined;
  device: unknown;
}

export function buddyRowParts(buddy: Buddy, info: PresenceInfo): BuddyRowParts {
  const state = presenceState(info);
  const detail = detailText(buddy, info);
  const note = asText(info.note);
  return {
    state,
    statusKey: statusLabelKey(state),
    detail,
    shownDetail: truncateText(detail, DETAIL_MAX),
    hover: note === "" ? undefined : note,
    device: info.device,
  };
}

export function hasUnread(unreadCounts: UnreadCounts | null | undefined, userId: unknown): boolean {
  if (!unreadCounts || typeof unreadCounts !== "object") return false;
  const key = asText(userId);
  return Object.hasOwn(unreadCounts, key) && Number(unreadCounts[key]) > 0;
}

// A record from the service that may not be an object at all.
export function asRecord(buddy: unknown): Partial<Record<keyof Buddy, unknown>> {
  return typeof buddy === "object" && buddy !== null ? buddy : {};
}

// Row keys: the user id, made unique when the service repeats one.
export function rowKeys(records: readonly unknown[]): string[] {
  const seen = new Map<string, number>();
  return records.map((record) => {
    const id = asText(asRecord(record).userId);
    const n = seen.get(id) ?? 0;
    seen.set(id, n + 1);
    return n === 0 ? id : `${id}#${n}`;
  });
}
