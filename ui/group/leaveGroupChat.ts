// Leave: tell the main window, then close this window (never another); neither is waited for.
import { closeWindow, currentWindow } from "../foundation";
import { emitToMainWindow, GROUP_LEAVE_EVENT, type GroupLeavePayload } from "../contract";

export function leaveGroupChat(sessionId: string): void {
  const payload: GroupLeavePayload = { sessionId };
  emitToMainWindow(GROUP_LEAVE_EVENT, payload).catch(() => undefined);
  closeWindow(currentWindow()).catch(() => undefined);
}
