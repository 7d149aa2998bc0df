// The group-chat frames: invitations (joined at once), the session's window, and the forwards of
// messages and members to the window "group-" plus the session id.
import { isolate, playSoundEffect } from "../../foundation";
import {
  decideGroupWindow,
  type GroupReport,
  isWindowlessSession,
  type MainWindowHub,
  noteJoinSent,
} from "../../hubCore";
import { openGroupChatWindow, requestAttention } from "../windowOpeners";
import { forward } from "./emit";
import { readSessionId, readText, readTexts, readTime, readUserId } from "./read";
import type { FrameHandler } from "./types";
import {
  GROUP_MESSAGE_EVENT,
  GROUP_PARTICIPANT_JOINED_EVENT,
  GROUP_PARTICIPANT_LEFT_EVENT,
  groupLabel,
} from "../../contract";

const DEFAULT_GROUP_NAME = "Group Chat";

export const groupInvite: FrameHandler = (hub, data) => {
  const sessionId = readSessionId(data);
  const fromUserId = readUserId(data, "fromUserId");
  const fromName = readText(data, "fromName");
  if (sessionId === "" || fromUserId === 0) return "no sessionId or fromUserId";
  hub.notices.showToast(`${isolate(fromName)} invited you to a group chat`);
  if (hub.connection.send("JOIN_GROUP_SESSION", { sessionId })) {
    noteJoinSent(hub.windows.groups, sessionId);
  }
  return undefined;
};

// A window only for a session of this client's, and few of them unasked.
function openReportedSession(
  hub: Pick<MainWindowHub, "windows" | "notices">,
  report: GroupReport,
  sessionId: string,
  name: string,
): string | undefined {
  const decision = decideGroupWindow(hub.windows.groups, report, sessionId, Date.now());
  if (decision === "not ours") return `not a session of this client: ${sessionId}`;
  if (decision === "too many") {
    console.warn(`[MainWindow] Group window not opened, too many this minute: ${sessionId}`);
    return undefined;
  }
  openGroupChatWindow(hub, sessionId, name);
  return undefined;
}

export const groupSessionCreated: FrameHandler = (hub, data) => {
  const sessionId = readSessionId(data);
  if (sessionId === "") return "no sessionId";
  return openReportedSession(hub, "created", sessionId, DEFAULT_GROUP_NAME);
};

export const groupSessionJoined: FrameHandler = (hub, data) => {
  const sessionId = readSessionId(data);
  const memberNames = readTexts(data, "memberNames");
  if (sessionId === "") return "no sessionId";
  return openReportedSession(
    hub,
    "joined",
    sessionId,
    memberNames.join(", ") || DEFAULT_GROUP_NAME,
  );
};

export const groupMsgRecv: FrameHandler = (hub, data) => {
  const sessionId = readSessionId(data);
  const msgId = readText(data, "msgId");
  const fromUserId = readUserId(data, "fromUserId");
  const fromName = readText(data, "fromName");
  const body = readText(data, "body");
  const ts = readTime(data, "tsUnix", Date.now());
  if (sessionId === "" || msgId === "") return "no sessionId or msgId";
  const payload = { sessionId, msgId, fromUserId, fromName, body, ts };
  forward(groupLabel(sessionId), GROUP_MESSAGE_EVENT, payload);
  // Nobody can see a line of a session without a window: no sound, no attention for it.
  if (isWindowlessSession(hub.windows.groups, sessionId)) return undefined;
  playSoundEffect("new_message").catch(() => undefined);
  requestAttention(hub);
  return undefined;
};

export const groupParticipantJoined: FrameHandler = (_hub, data) => {
  const sessionId = readSessionId(data);
  const userId = readUserId(data, "userId");
  const name = readText(data, "name");
  const ts = readTime(data, "tsUnix", Date.now());
  if (sessionId === "" || userId === 0) return "no sessionId or userId";
  forward(groupLabel(sessionId), GROUP_PARTICIPANT_JOINED_EVENT, { sessionId, userId, name, ts });
  return undefined;
};

export const groupParticipantLeft: FrameHandler = (_hub, data) => {
  const sessionId = readSessionId(data);
  const userId = readUserId(data, "userId");
  const name = readText(data, "name");
  const reason = readText(data, "reason", "left");
  const ts = readTime(data, "tsUnix", Date.now());
  if (sessionId === "" || userId === 0) return "no sessionId or userId";
  const payload = { sessionId, userId, name, reason, ts };
  forward(groupLabel(sessionId), GROUP_PARTICIPANT_LEFT_EVENT, payload);
  return undefined;
};
