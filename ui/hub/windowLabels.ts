// The labels of the windows the main window opens: one chat window per buddy, one window per
// group session and the start-group-chat window.
export const START_GROUP_CHAT_LABEL = "start-group-chat";

export const chatWindowLabel = (buddyUserId: number): string => `chat-${buddyUserId}`;
export const groupWindowLabel = (sessionId: string): string => `group-${sessionId}`;

// A session id from the service reaches a window label only when it is a plain token.
export const isPlainToken = (text: string): boolean => /^[A-Za-z0-9_-]+$/.test(text);
