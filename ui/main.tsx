import { ChatWindow } from "./chat";
import { startPage } from "./foundation";
import { GroupChatWindow, StartGroupChatWindow } from "./group";
import { MainWindow } from "./hub";
import { MainRoot, setSignedInView } from "./service";

setSignedInView(MainWindow);
startPage({ StartGroupChatWindow, GroupChatWindow, ChatWindow, MainRoot });
