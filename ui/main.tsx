// Straight from the entry module: the foundation's index would bring all of its modules into the
// script every page loads before its first paint.
import { startPage } from "./foundation/entry";
import { setSharedEntryLoader } from "./foundation/importSharedEntry";

// The shared library's public entry stays a chunk of its own, loaded when first asked for.
setSharedEntryLoader(() => import("./libraryEntry"));

void startPage({
  StartGroupChatWindow: () => import("./group").then((page) => page.StartGroupChatWindow),
  GroupChatWindow: () => import("./group").then((page) => page.GroupChatWindow),
  ChatWindow: () =>
    import("./chat").then((page) => {
      page.startEarlyChatSession();
      return page.ChatWindow;
    }),
  MainRoot: () =>
    Promise.all([import("./signin"), import("./hub")]).then(([signin, hub]) => {
      signin.setSignedInView(hub.MainWindow);
      return signin.MainRoot;
    }),
});
