// Every window event with the type of its payload: senders emit only these names, each with its
// payload (emit.ts), and receivers read the payload's fields by these names (HeardPayload).
import type { AUTH_REQUIRED_EVENT } from "../service";
import type {
  ACTIVITY_CLEAR_EVENT,
  ATTACHMENT_CACHED_EVENT,
  AUTH_UPDATED_EVENT,
  CACHED_MESSAGES_EVENT,
  CHAT_CLOSED_EVENT,
  CHAT_ERROR_EVENT,
  CHAT_HISTORY_EVENT,
  CHAT_NUDGE_EVENT,
  CHAT_READ_EVENT,
  CHAT_RECV_EVENT,
  CHAT_SEND_EVENT,
  CHAT_TYPING_EVENT,
  CLEAR_CACHED_MESSAGES_EVENT,
  GROUP_LEAVE_EVENT,
  GROUP_MESSAGE_EVENT,
  GROUP_PARTICIPANT_JOINED_EVENT,
  GROUP_PARTICIPANT_LEFT_EVENT,
  GROUP_SEND_EVENT,
  LANGUAGE_CHANGED_EVENT,
  NUDGE_RECV_EVENT,
  OPEN_URL_EVENT,
  PRESENCE_REQUEST_EVENT,
  PRESENCE_UPDATE_EVENT,
  REQUEST_CACHED_MESSAGES_EVENT,
  REQUEST_CHAT_HISTORY_EVENT,
  START_GROUP_CHAT_EVENT,
  TYPING_UPDATE_EVENT,
  USER_ACTIVE_EVENT,
} from "./events";
import type {
  AttachmentCachedPayload,
  AuthRequiredPayload,
  AuthUpdatedPayload,
  BuddyPayload,
  CachedMessagesPayload,
  ChatErrorPayload,
  ChatHistoryPayload,
  ChatHistoryRequestPayload,
  ChatNudgePayload,
  ChatRecvPayload,
  ChatSendPayload,
  ChatTypingPayload,
  GroupLeavePayload,
  GroupMessagePayload,
  GroupSendPayload,
  LanguageChangedPayload,
  NudgeRecvPayload,
  OpenUrlPayload,
  ParticipantJoinedPayload,
  ParticipantLeftPayload,
  PresencePayload,
  StartGroupChatPayload,
  TypingUpdatePayload,
  UserActivePayload,
} from "./payloads";

export interface WindowEvents {
  // A chat window to the main window.
  [CHAT_SEND_EVENT]: ChatSendPayload;
  [CHAT_TYPING_EVENT]: ChatTypingPayload;
  [CHAT_NUDGE_EVENT]: ChatNudgePayload;
  [CHAT_READ_EVENT]: BuddyPayload;
  [CHAT_CLOSED_EVENT]: BuddyPayload;
  [REQUEST_CACHED_MESSAGES_EVENT]: BuddyPayload;
  [CLEAR_CACHED_MESSAGES_EVENT]: BuddyPayload;
  [REQUEST_CHAT_HISTORY_EVENT]: ChatHistoryRequestPayload;
  [PRESENCE_REQUEST_EVENT]: BuddyPayload;
  [USER_ACTIVE_EVENT]: UserActivePayload;
  // The window gained the focus: nothing more to say.
  [ACTIVITY_CLEAR_EVENT]: null;
  [OPEN_URL_EVENT]: OpenUrlPayload;

  // The main window to a chat window (a nudge without a sender, a language and a new sign-in to
  // every window).
  [CHAT_RECV_EVENT]: ChatRecvPayload;
  [CHAT_HISTORY_EVENT]: ChatHistoryPayload;
  [CHAT_ERROR_EVENT]: ChatErrorPayload;
  [CACHED_MESSAGES_EVENT]: CachedMessagesPayload;
  [PRESENCE_UPDATE_EVENT]: PresencePayload;
  [TYPING_UPDATE_EVENT]: TypingUpdatePayload;
  [NUDGE_RECV_EVENT]: NudgeRecvPayload;
  [ATTACHMENT_CACHED_EVENT]: AttachmentCachedPayload;
  [LANGUAGE_CHANGED_EVENT]: LanguageChangedPayload;
  [AUTH_UPDATED_EVENT]: AuthUpdatedPayload;
  // Any window whose request the service refused for its token (the service client sends it).
  [AUTH_REQUIRED_EVENT]: AuthRequiredPayload;

  // The group windows to the main window, and back.
  [START_GROUP_CHAT_EVENT]: StartGroupChatPayload;
  [GROUP_SEND_EVENT]: GroupSendPayload;
  [GROUP_LEAVE_EVENT]: GroupLeavePayload;
  [GROUP_MESSAGE_EVENT]: GroupMessagePayload;
  [GROUP_PARTICIPANT_JOINED_EVENT]: ParticipantJoinedPayload;
  [GROUP_PARTICIPANT_LEFT_EVENT]: ParticipantLeftPayload;
}

export type WindowEventName = keyof WindowEvents;

// What a receiver reads of a payload: the fields its sender fills in, by name, each of a type not
// known yet, since nothing another window sends is trusted. A field the payload does not have
// does not compile.
export type Unchecked<Payload> = { readonly [Field in keyof Payload & string]?: unknown };

export type HeardPayload<Event extends WindowEventName> = Unchecked<WindowEvents[Event]>;

// Makes tables of receivers, one `[event, handle]` pair for each event heard. `Handles` gives the
// handle of each event, which reads that event's payload, so that a handle reading a field its
// event does not carry does not compile; the table hands the pairs on with the `Erased` handle.
export function receiverTable<Handles extends Record<WindowEventName, Erased>, Erased>() {
  return <const Events extends readonly WindowEventName[]>(receivers: {
    [Index in keyof Events]: readonly [event: Events[Index], handle: Handles[Events[Index]]];
  }): (readonly [event: WindowEventName, handle: Erased])[] => [...receivers];
}
