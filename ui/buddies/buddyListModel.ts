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

// Each buddy's place when the list is ordered by name alone (equal names in the service's order),
// by the list's index. Worked out once per list: the names do not change with presence.
const nameOrders = new WeakMap<readonly Buddy[], Int32Array>();

function nameOrderOf(buddies: readonly Buddy[]): Int32Array {
  const known = nameOrders.get(buddies);
  if (known && known.length === buddies.length) return known;
  const names = buddies.map((buddy) => asText(asRecord(buddy).displayName));
  const byName = names.map((_, index) => index);
  byName.sort((a, b) => collator.compare(names[a] ?? "", names[b] ?? "") || a - b);
  const order = new Int32Array(buddies.length);
  byName.forEach((index, place) => (order[index] = place));
  nameOrders.set(buddies, order);
  return order;
}

// Filtered by the search text, then by presence rank and name; equal ones keep the service's order.
export function visibleBuddies(
  buddies: readonly Buddy[],
  presence: PresenceMap,
  query: string,
): Buddy[] {
  const search = searchText(query);
  const byName = nameOrderOf(buddies);
  const entries = buddies.map((buddy, index) => {
    const info = presenceOf(presence, asRecord(buddy).userId);
    return { buddy, info, rank: presenceRank(presenceState(info)), place: byName[index] ?? 0 };
  });
  const shown =
    search === ""
      ? entries
      : entries.filter(({ buddy, info }) => buddySearchString(buddy, info).includes(search));
  return shown.sort((a, b) => a.rank - b.rank || a.place - b.place).map(({ buddy }) => buddy);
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
