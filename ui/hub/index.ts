// The main window: its view, and the hub that the main window's operations take.
export { clearError, showError, showErrorText } from "./banner";
export { checkWake, connect, disconnect, sendFrame } from "./connection";
export * from "./constants";
export { installEventBridge } from "./eventBridge";
export { createMainHistoryStore, type HistoryStore } from "./historyStore";
export type * from "./hubTypes";
export { MainWindow, type MainWindowProps } from "./MainWindow";
export { ReauthDialog, type ReauthDialogProps } from "./ReauthDialog";
export { requireReauth, submitReauth } from "./reauth";
export { flushSettingsSave, saveSettingsNow, saveSettingsSoon } from "./settingsSave";
export { runStartup } from "./startup";
export { teardown } from "./teardown";
export { showToast } from "./toast";
export { useMainWindowState } from "./useMainWindowState";
export { openChat, openStartGroupChat, requestAttention } from "./windowOpeners";
