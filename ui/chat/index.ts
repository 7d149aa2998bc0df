// The chat window's page: its root view and the session started before its first paint.
export { ChatWindow } from "./ChatWindow";
export { startEarlyChatSession } from "./earlySession";
