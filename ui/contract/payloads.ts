// The payloads of the window events, as their senders build them (windowEvents.ts pairs each with
// its event). A receiver never takes them on trust: it reads each field again (fields.ts).
import type { CachedMessage } from "../foundation";
import type { Attachment, AuthRequiredPayload } from "../service";

export type { AuthRequiredPayload };

// An attachment record as the main window keeps it: the service's fields, plus the cached file's
// full path when there is one.
export type CachedAttachment = Attachment & { localPath?: string };

// A chat window to the main window.

// "chat:read", "chat:closed", "presence:request", "requestCachedMessages" and
// "clearCachedMessages" name the buddy only.
export interface BuddyPayload {
  buddyUserId: number;
}

export interface ChatSendPayload {
  toUserId: number;
  body: string;
  clientMsgId: string;
  attachments: Attachment[];
}

export interface ChatTypingPayload {
  toUserId: number;
  isTyping: boolean;
}

export interface ChatNudgePayload {
  toUserId: number;
}

export interface ChatHistoryRequestPayload {
  buddyUserId: number;
  limit: number;
}

export interface UserActivePayload {
  ts: number;
}

export interface OpenUrlPayload {
  url: string;
}

// The main window to a chat window.

export interface ChatRecvPayload {
  fromUserId: number;
  body: string;
  ts: number;
  msgId: string;
  attachments: Attachment[];
}

// One message of the conversation's history; records of older layouts carry more fields.
export interface HistoryLinePayload {
  id: string;
  dir: "in" | "out";
  body: string;
  ts: number;
  attachments?: CachedAttachment[];
  // "nudge" marks a nudge line.
  messageType?: string;
}

// A history batch with the buddy's id; the fields the batch lacks stay out.
export interface ChatHistoryPayload {
  buddyUserId: number;
  messages?: HistoryLinePayload[];
  isFallback?: boolean;
  dayKey?: string;
  cutoffTs?: number;
}

export interface ChatErrorPayload {
  message: string;
}

export interface CachedMessagesPayload {
  buddyUserId: number;
  messages: CachedMessage[];
}

export interface PresencePayload {
  userId: number;
  state: string;
  note: string;
  nowPlaying: string;
  avatarVersion: number;
}

export interface TypingUpdatePayload {
  fromUserId: number;
  isTyping: boolean;
}

// Without a sender when the service named none: then every window hears it.
export interface NudgeRecvPayload {
  fromUserId?: number;
}

export interface AttachmentCachedPayload {
  buddyUserId: number;
  msgId: string;
  attachments: CachedAttachment[];
}

export interface LanguageChangedPayload {
  lang: string;
  ts: number;
}

export interface AuthUpdatedPayload {
  ts: number;
}

// The group windows to the main window, and back.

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

export interface GroupMessagePayload {
  sessionId: string;
  msgId: string;
  fromUserId: number;
  fromName: string;
  body: string;
  ts: number;
}

export interface ParticipantJoinedPayload {
  sessionId: string;
  userId: number;
  name: string;
  ts: number;
}

export interface ParticipantLeftPayload extends ParticipantJoinedPayload {
  reason: string;
}
