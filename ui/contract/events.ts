// The names of the window events between the main window and the chat and group windows; their
// payloads are in payloads.ts, each paired with its event in windowEvents.ts.

// A chat window to the main window.
export const CHAT_SEND_EVENT = "chat:send";
export const CHAT_TYPING_EVENT = "chat:typing";
export const CHAT_NUDGE_EVENT = "chat:nudge";
export const CHAT_READ_EVENT = "chat:read";
export const CHAT_CLOSED_EVENT = "chat:closed";
export const REQUEST_CACHED_MESSAGES_EVENT = "requestCachedMessages";
export const CLEAR_CACHED_MESSAGES_EVENT = "clearCachedMessages";
export const REQUEST_CHAT_HISTORY_EVENT = "requestChatHistory";
export const PRESENCE_REQUEST_EVENT = "presence:request";
export const USER_ACTIVE_EVENT = "user:active";
export const ACTIVITY_CLEAR_EVENT = "activity:clear";
export const OPEN_URL_EVENT = "open:url";

// The main window to a chat window.
export const CHAT_RECV_EVENT = "chat:recv";
export const CHAT_HISTORY_EVENT = "chat:history";
export const CHAT_ERROR_EVENT = "chat:error";
export const CACHED_MESSAGES_EVENT = "cachedMessages";
export const PRESENCE_UPDATE_EVENT = "presence:update";
export const TYPING_UPDATE_EVENT = "typing:update";
export const NUDGE_RECV_EVENT = "nudge:recv";
export const ATTACHMENT_CACHED_EVENT = "attachment:cached";
export const LANGUAGE_CHANGED_EVENT = "i18n:changed";
// To every window once the user has signed in again with a new token.
export const AUTH_UPDATED_EVENT = "auth:updated";

// The group windows to the main window, and back.
export const START_GROUP_CHAT_EVENT = "start-group-chat";
export const GROUP_SEND_EVENT = "group:send";
export const GROUP_LEAVE_EVENT = "group:leave";
export const GROUP_MESSAGE_EVENT = "group:message";
export const GROUP_PARTICIPANT_JOINED_EVENT = "group:participant-joined";
export const GROUP_PARTICIPANT_LEFT_EVENT = "group:participant-left";
