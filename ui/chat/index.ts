export { ChatWindow } from "./ChatWindow";
export { startEarlyChatSession } from "./earlySession";
