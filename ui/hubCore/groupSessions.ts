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

export interface GroupSessions {
  known: Set<string>; // joined or created by this client
  joining: Set<string>; // a join was sent for an invitation; the report is awaited
  creates: number[]; // times of the user's create requests not yet answered
  unaskedOpens: number[]; // times of windows opened without the user's own action
  windowless: Set<string>; // reported while too many windows had opened that minute
}

export function createGroupSessions(): GroupSessions {
  return {
    known: new Set(),
    joining: new Set(),
    creates: [],
    unaskedOpens: [],
    windowless: new Set(),
  };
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
export type GroupWindowDecision = "asked" | "unasked" | "not ours" | "too many";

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
    return "asked";
  }
  const joined = report === "joined" && sessions.joining.delete(sessionId);
  if (!joined && !sessions.known.has(sessionId)) return "not ours";
  remember(sessions.known, sessionId);
  sessions.unaskedOpens = sessions.unaskedOpens.filter((at) => now - at < MINUTE_MS);
  if (sessions.unaskedOpens.length >= UNASKED_GROUP_WINDOWS_PER_MINUTE) {
    remember(sessions.windowless, sessionId);
    return "too many";
  }
  sessions.unaskedOpens.push(now);
  sessions.windowless.delete(sessionId);
  return "unasked";
}

export function isWindowlessSession(sessions: GroupSessions, sessionId: string): boolean {
  return sessions.windowless.has(sessionId);
}
