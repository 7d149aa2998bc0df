// The windows the main window opens: one chat window per buddy, the start-group-chat window and
// one window per group session. At most one window exists per label; opening it again brings it
// forward.
import {
  findWindow,
  focusWindow,
  openPageWindow,
  type PageWindowOptions,
  showWindow,
  type Translate,
} from "../foundation";
import { type Buddy, markAsRead } from "../service";
import { type MainWindowHub, noteCreateRequested, notePickerOpened } from "../hubCore";
import { DEFAULT_HISTORY_LIMIT } from "./bridge/historyEvents";
import { presencePayload } from "./bridge/presenceEvents";
import { prefetchChatHistory } from "./historyPrefetch";
import { clearUnreadCount } from "./readMarks";
import {
  asObject,
  asText,
  asUserId,
  chatLabel,
  emitToWindow,
  groupLabel,
  isPlainToken,
  PRESENCE_UPDATE_EVENT,
  START_GROUP_CHAT_LABEL,
} from "../contract";

export { requestAttention } from "./attention";

export interface WindowKind {
  label: string;
  options: PageWindowOptions;
}

// The sizes of the kinds the openers create; every one is resizable.
export const WINDOW_SIZES = {
  chat: { width: 420, height: 520 },
  startGroupChat: { width: 450, height: 600, minWidth: 360, minHeight: 400 },
  groupChat: { width: 480, height: 600 },
} as const;

export const CHAT_PRESENCE_DELAY_MS = 150;
const DEFAULT_GROUP_NAME = "Group Chat";

const encode = encodeURIComponent;

export function chatWindowKind(buddy: Buddy, myName: string): WindowKind {
  const fields = asObject(buddy);
  const userId = asUserId(fields.userId);
  const name = asText(fields.displayName);
  let url = `/chat?buddy=${encode(asText(fields.imId))}&name=${encode(name)}&uid=${userId}`;
  if (myName.trim() !== "") url += `&myName=${encode(myName)}`;
  return {
    label: chatLabel(userId),
    options: { url, title: `Chat \u2013 ${name}`, ...WINDOW_SIZES.chat, resizable: true },
  };
}

export function startGroupChatWindowKind(translate: Translate): WindowKind {
  return {
    label: START_GROUP_CHAT_LABEL,
    options: {
      url: "/start-group-chat",
      title: translate("groupChat.startTitle") || "Start Group Chat",
      ...WINDOW_SIZES.startGroupChat,
      resizable: true,
    },
  };
}

export function groupChatWindowKind(sessionId: string, name: string): WindowKind {
  return {
    label: groupLabel(sessionId),
    options: {
      url: `/group-chat?sessionId=${encode(sessionId)}&name=${encode(name)}`,
      title: `Group \u2013 ${name}`,
      ...WINDOW_SIZES.groupChat,
      resizable: true,
    },
  };
}

// Shows and focuses the window when it is open; true then.
async function bringForward(label: string): Promise<boolean> {
  const open = await findWindow(label);
  if (!open) return false;
  await showWindow(open);
  await focusWindow(open);
  return true;
}

type OpenResult = "forward" | "created" | "failed";

async function openKind(
  hub: Pick<MainWindowHub, "notices">,
  kind: WindowKind,
  actionKey: string,
): Promise<OpenResult> {
  try {
    if (await bringForward(kind.label)) return "forward";
    // Not awaited: a window whose creation fails later is not reported.
    openPageWindow(kind.label, kind.options);
    return "created";
  } catch (error) {
    hub.notices.showError(error, { actionKey });
    return "failed";
  }
}

async function openChatWindow(hub: MainWindowHub, buddy: Buddy): Promise<void> {
  const userId = asUserId(asObject(buddy).userId);
  if (!userId) {
    console.warn("[MainWindow] No chat window for a buddy without a valid user id:", buddy);
    return;
  }
  const label = chatLabel(userId);
  const { presence, me } = hub.latest();
  // With the avatar's revision: a chat window reads a missing one as 0 and loads the picture again.
  const current = presencePayload(presence, userId);
  const sendPresence = () =>
    emitToWindow(label, PRESENCE_UPDATE_EVENT, current).catch(() => undefined);

  const kind = chatWindowKind(buddy, asText(me?.displayName));
  const result = await openKind(hub, kind, "actions.openChat");
  if (result === "failed") return;
  if (result === "forward") {
    sendPresence();
    clearUnreadCount(hub, userId);
    return;
  }
  // The new page asks for its history and presence once it listens; both are on their way first.
  prefetchChatHistory(hub.history, userId, DEFAULT_HISTORY_LIMIT);
  setTimeout(sendPresence, CHAT_PRESENCE_DELAY_MS);
  clearUnreadCount(hub, userId);
  markAsRead(userId).catch((error: unknown) =>
    console.error("[MainWindow] Failed to mark messages as read:", error),
  );
}

export function openChat(hub: MainWindowHub, buddy: Buddy): void {
  void openChatWindow(hub, buddy);
}

// A new picker window may start one group.
export function openStartGroupChat(hub: MainWindowHub): void {
  void openKind(hub, startGroupChatWindowKind(hub.translate), "actions.openGroupChat").then(
    (result) => {
      if (result === "created") notePickerOpened(hub.windows.groups);
    },
  );
}

// Called by the frame dispatch when the service has put the user into a session.
export function openGroupChatWindow(
  hub: Pick<MainWindowHub, "notices">,
  sessionId: string,
  name: string,
): void {
  if (!isPlainToken(sessionId)) {
    console.warn("[MainWindow] Group session id refused for a window label:", sessionId);
    return;
  }
  void openKind(
    hub,
    groupChatWindowKind(sessionId, name || DEFAULT_GROUP_NAME),
    "actions.openGroupChat",
  );
}

// The picker's choice (two or more user ids) as a request to the service, which answers with
// the new session.
export function createGroupSession(
  hub: Pick<MainWindowHub, "windows" | "translate" | "connection" | "notices">,
  userIds: readonly number[],
): void {
  hub.notices.clearError();
  if (!hub.connection.isOpen()) {
    hub.notices.showErrorText(hub.translate("errors.notConnected") || "Not connected to server");
    return;
  }
  if (hub.connection.send("CREATE_GROUP_SESSION", { inviteUserIds: userIds })) {
    noteCreateRequested(hub.windows.groups, Date.now());
  }
  hub.notices.showToast("Creating group chat...");
}
