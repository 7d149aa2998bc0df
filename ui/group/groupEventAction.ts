// What a window event heard by a group chat window asks of it; null for another session's.
import { type GroupChatAction, readGroupMessage, readParticipantEvent } from "./groupMessages";
import {
  eventPayload,
  GROUP_MESSAGE_EVENT,
  GROUP_PARTICIPANT_JOINED_EVENT,
  GROUP_PARTICIPANT_LEFT_EVENT,
} from "../contract";

export const HEARD_EVENTS = [
  GROUP_MESSAGE_EVENT,
  GROUP_PARTICIPANT_JOINED_EVENT,
  GROUP_PARTICIPANT_LEFT_EVENT,
] as const;

export type HeardEvent = (typeof HEARD_EVENTS)[number];

// A window without a session id belongs to none.
const isOwn = (eventSessionId: string, ownSessionId: string) =>
  ownSessionId !== "" && eventSessionId === ownSessionId;

export function groupEventAction(
  event: HeardEvent,
  record: unknown,
  ownSessionId: string,
  now: number,
): GroupChatAction | null {
  const payload = eventPayload(record);
  if (event === GROUP_MESSAGE_EVENT) {
    const { sessionId, line } = readGroupMessage(payload, now);
    return isOwn(sessionId, ownSessionId) ? { type: "message", line } : null;
  }
  const participant = readParticipantEvent(payload, now);
  if (!isOwn(participant.sessionId, ownSessionId)) return null;
  return event === GROUP_PARTICIPANT_JOINED_EVENT
    ? { type: "joined", event: participant }
    : { type: "left", event: participant };
}
