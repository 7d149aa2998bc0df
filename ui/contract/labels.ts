// The labels of the windows the main window opens: one chat window per buddy, one window per
// group session and the start-group-chat window. The host's grant table knows them by the same
// prefixes.
export const START_GROUP_CHAT_LABEL = "start-group-chat";

export const chatLabel = (buddyUserId: number): string => `chat-${buddyUserId}`;
export const groupLabel = (sessionId: string): string => `group-${sessionId}`;

// A session id from the service reaches a window label only when it is a plain token.
export const isPlainToken = (text: string): boolean => /^[A-Za-z0-9_-]+$/.test(text);
