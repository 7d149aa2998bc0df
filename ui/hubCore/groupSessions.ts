// The group sessions this client is in, and how many group windows it opens by itself. A group
// window opens for a session the client joined (an invitation it answered) or created (a request
// of the user's), and windows opened without the user's own action are bounded, so that a flood
// of invitations or reports cannot open windows without end. A session left without a window by
// that bound is silent: its messages play no sound and ask for no attention, since nobody can
// see them; a later report that opens its window ends that.
export const UNASKED_GROUP_WINDOWS_PER_MINUTE = 10;
const MINUTE_MS = 60_000;
// A create request that the service has not answered within this time no longer counts.
const CREATE_ANSWER_MS = 60_000;
// Sessions remembered at most; the oldest go first.
const SESSIONS_KEPT = 1_000;
// No person asks for two groups faster than this (open the picker, tick two, Create): windows
// for the user's own creates that come closer together count as unasked ones.
export const GROUP_ASK_INTERVAL_MS = 1_000;

export interface GroupSessions {
  known: Set<string>; // joined or created by this client
  joining: Set<string>; // a join was sent for an invitation; the report is awaited
  creates: number[]; // times of the user's create requests not yet answered
  unaskedOpens: number[]; // times of windows opened without the user's own action
  windowless: Set<string>; // reported while too many windows had opened that minute
  lastAskedOpen: number | null; // time of the last window opened for the user's own create
  pickerStartTaken: boolean; // the open start-group-chat window has started its group
}

export function createGroupSessions(): GroupSessions {
  return {
    known: new Set(),
    joining: new Set(),
    creates: [],
    unaskedOpens: [],
    windowless: new Set(),
    lastAskedOpen: null,
    pickerStartTaken: false,
  };
}

// The real picker closes itself after one start; a page that asks again was taken over. One
// start per picker window: true for the first, false for every later one until the main window
// opens a new picker.
export function takePickerStart(sessions: GroupSessions): boolean {
  if (sessions.pickerStartTaken) return false;
  sessions.pickerStartTaken = true;
  return true;
}

export function notePickerOpened(sessions: GroupSessions): void {
  sessions.pickerStartTaken = false;
}

function remember(set: Set<string>, sessionId: string): void {
  set.delete(sessionId);
  set.add(sessionId);
  if (set.size > SESSIONS_KEPT) {
    const oldest = set.values().next();
    if (!oldest.done) set.delete(oldest.value);
  }
}

export function noteJoinSent(sessions: GroupSessions, sessionId: string): void {
  remember(sessions.joining, sessionId);
}

export function noteCreateRequested(sessions: GroupSessions, now: number): void {
  sessions.creates.push(now);
}

export type GroupReport = "joined" | "created";

// What a report of a session opens: the window the user asked for, one the client opens by
// itself (counted at once against the minute's bound, also when the window turns out to be open
// already), or none: the session is not one of this client's, or too many opened in the minute.
// A window for the user's own create that comes faster than a person asks counts as unasked.
export type GroupWindowDecision = "asked" | "unasked" | "not ours" | "too many";

function countUnasked(
  sessions: GroupSessions,
  sessionId: string,
  now: number,
): GroupWindowDecision {
  sessions.unaskedOpens = sessions.unaskedOpens.filter((at) => now - at < MINUTE_MS);
  if (sessions.unaskedOpens.length >= UNASKED_GROUP_WINDOWS_PER_MINUTE) {
    remember(sessions.windowless, sessionId);
    return "too many";
  }
  sessions.unaskedOpens.push(now);
  sessions.windowless.delete(sessionId);
  return "unasked";
}

export function decideGroupWindow(
  sessions: GroupSessions,
  report: GroupReport,
  sessionId: string,
  now: number,
): GroupWindowDecision {
  sessions.creates = sessions.creates.filter((at) => now - at < CREATE_ANSWER_MS);
  if (report === "created" && sessions.creates.length > 0) {
    sessions.creates.shift();
    remember(sessions.known, sessionId);
    sessions.windowless.delete(sessionId);
    const last = sessions.lastAskedOpen;
    sessions.lastAskedOpen = now;
    if (last !== null && now - last < GROUP_ASK_INTERVAL_MS) {
      return countUnasked(sessions, sessionId, now);
    }
    return "asked";
  }
  const joined = report === "joined" && sessions.joining.delete(sessionId);
  if (!joined && !sessions.known.has(sessionId)) return "not ours";
  remember(sessions.known, sessionId);
  return countUnasked(sessions, sessionId, now);
}

export function isWindowlessSession(sessions: GroupSessions, sessionId: string): boolean {
  return sessions.windowless.has(sessionId);
}
