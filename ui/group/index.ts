export { GroupChatWindow } from "./GroupChatWindow";
export { StartGroupChatWindow } from "./StartGroupChatWindow";
