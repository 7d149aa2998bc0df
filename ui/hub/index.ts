// The main window: its view, and the hub that the main window's operations take.
export { installEventBridge } from "./eventBridge";
export { createMainHistoryStore, type HistoryStore } from "./historyStore";
export { MainWindow, type MainWindowProps } from "./MainWindow";
export { ReauthDialog, type ReauthDialogProps } from "./ReauthDialog";
export { submitReauth } from "./reauth";
export { requireReauth } from "./reauthPrompt";
export { runStartup } from "./startup";
export { teardown } from "./teardown";
export { useMainWindowState } from "./useMainWindowState";
export { openChat, openStartGroupChat, requestAttention } from "./windowOpeners";
