import { chatLabel, groupLabel, START_GROUP_CHAT_LABEL } from "../../contract";
// Whose requests the main window acts on: a chat window's for its own buddy only, a group
// window's for its own session only, the start-group-chat window's only to start a group. A page
// that was taken over can then speak for no other conversation. The sender is the label the host
// stamped on the event, never a field of the payload.

export type Sender = string | null;

export const speaksForBuddy = (sender: Sender, buddyUserId: number): boolean =>
  buddyUserId > 0 && sender === chatLabel(buddyUserId);

export const speaksForSession = (sender: Sender, sessionId: string): boolean =>
  sessionId !== "" && sender === groupLabel(sessionId);

export const isGroupPicker = (sender: Sender): boolean => sender === START_GROUP_CHAT_LABEL;
