// The window events the group windows send and hear, with the payloads they send.

export const START_GROUP_CHAT_EVENT = "start-group-chat";
export const GROUP_SEND_EVENT = "group:send";
export const GROUP_LEAVE_EVENT = "group:leave";
export const GROUP_MESSAGE_EVENT = "group:message";
export const GROUP_PARTICIPANT_JOINED_EVENT = "group:participant-joined";
export const GROUP_PARTICIPANT_LEFT_EVENT = "group:participant-left";

export interface StartGroupChatPayload {
  selectedUserIds: number[];
}

export interface GroupSendPayload {
  sessionId: string;
  body: string;
  clientMsgId: string;
}

export interface GroupLeavePayload {
  sessionId: string;
}
