// The lines and participants of one group chat window, and how each window event changes them.
import { asNumber, asText, type HeardPayload, type ParticipantJoinedPayload } from "../contract";
import { isolate } from "../foundation";

export interface ParticipantNote {
  kind: "joined" | "left";
  userName: string;
  reason?: string;
}

export interface GroupMessage {
  id: string;
  fromUserId: number;
  fromName: string;
  body: string;
  ts: number;
  // Only on participant lines.
  system?: ParticipantNote;
}

export interface GroupParticipant {
  id: number;
  name: string;
}

export interface GroupChatState {
  groupMessages: GroupMessage[];
  participants: GroupParticipant[];
}

export const EMPTY_GROUP_CHAT: GroupChatState = { groupMessages: [], participants: [] };

export interface GroupMessageEvent {
  sessionId: string;
  line: GroupMessage;
}

// A join, or a leave with its reason when it gave one.
export type ParticipantEvent = ParticipantJoinedPayload & { reason?: string };

const timeOr = (value: unknown, now: number): number => asNumber(value) || now;

export function readGroupMessage(
  payload: HeardPayload<"group:message">,
  now: number,
): GroupMessageEvent {
  const fromUserId = asNumber(payload.fromUserId);
  const ts = timeOr(payload.ts, now);
  return {
    sessionId: asText(payload.sessionId),
    line: {
      id: asText(payload.msgId) || `group:${fromUserId}:${ts}`,
      fromUserId,
      fromName: asText(payload.fromName),
      body: asText(payload.body),
      ts,
    },
  };
}

// A join's payload has no reason: it reads as none.
export function readParticipantEvent(
  payload: HeardPayload<"group:participant-left">,
  now: number,
): ParticipantEvent {
  const event: ParticipantEvent = {
    sessionId: asText(payload.sessionId),
    userId: asNumber(payload.userId),
    name: asText(payload.name),
    ts: timeOr(payload.ts, now),
  };
  const reason = asText(payload.reason);
  if (reason !== "") event.reason = reason;
  return event;
}

// A message id already shown is dropped; otherwise the list is sorted by time, stably.
export function addGroupMessage(state: GroupChatState, line: GroupMessage): GroupChatState {
  if (state.groupMessages.some((shown) => shown.id === line.id)) return state;
  const groupMessages = [...state.groupMessages, line].sort((a, b) => a.ts - b.ts);
  return { ...state, groupMessages };
}

function participantLine(event: ParticipantEvent, note: ParticipantNote): GroupMessage {
  return {
    id: `sys:${note.kind}:${event.userId}:${event.ts}`,
    fromUserId: event.userId,
    fromName: event.name,
    body: "",
    ts: event.ts,
    system: note,
  };
}

// Participant lines go at the end, unsorted.
export function addParticipantJoined(
  state: GroupChatState,
  event: ParticipantEvent,
): GroupChatState {
  const listed = state.participants.some((participant) => participant.id === event.userId);
  return {
    participants: listed
      ? state.participants
      : [...state.participants, { id: event.userId, name: event.name }],
    groupMessages: [
      ...state.groupMessages,
      participantLine(event, { kind: "joined", userName: event.name }),
    ],
  };
}

export function addParticipantLeft(state: GroupChatState, event: ParticipantEvent): GroupChatState {
  const note: ParticipantNote = { kind: "left", userName: event.name };
  if (event.reason !== undefined) note.reason = event.reason;
  return {
    participants: state.participants.filter((participant) => participant.id !== event.userId),
    groupMessages: [...state.groupMessages, participantLine(event, note)],
  };
}

export type GroupChatAction =
  | { type: "message"; line: GroupMessage }
  | { type: "joined"; event: ParticipantEvent }
  | { type: "left"; event: ParticipantEvent };

export function groupChatReducer(state: GroupChatState, action: GroupChatAction): GroupChatState {
  switch (action.type) {
    case "message":
      return addGroupMessage(state, action.line);
    case "joined":
      return addParticipantJoined(state, action.event);
    case "left":
      return addParticipantLeft(state, action.event);
  }
}

// The one line a participant line shows.
// The name is marked as an isolate (IsolatedText draws it).
export function participantLineText(note: ParticipantNote): string {
  if (note.kind === "joined") return `${isolate(note.userName)} joined the chat`;
  if (note.kind === "left") {
    const suffix = note.reason === "disconnected" ? " (disconnected)" : "";
    return `${isolate(note.userName)} left the chat${suffix}`;
  }
  return "";
}

// React keys: the line's id, made unique when two participant lines share one.
export function lineKeys(lines: readonly GroupMessage[]): string[] {
  const seen = new Map<string, number>();
  return lines.map((line) => {
    const count = seen.get(line.id) ?? 0;
    seen.set(line.id, count + 1);
    return count === 0 ? line.id : `${line.id}#${count}`;
  });
}
