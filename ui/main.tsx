import { ChatWindow } from "./chat";
import { startPage } from "./foundation";
import { GroupChatWindow, StartGroupChatWindow } from "./group";
import { MainRoot } from "./service";

startPage({ StartGroupChatWindow, GroupChatWindow, ChatWindow, MainRoot });
