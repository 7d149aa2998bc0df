import { START_GROUP_CHAT_EVENT, type StartGroupChatPayload } from "../contract";
// The picker's selection and its hand-over to the main window.

export const MIN_GROUP_BUDDIES = 2;

// Removed when ticked, otherwise added at the end: the list keeps the ticking order.
export function toggleBuddySelection(selected: readonly number[], userId: number): number[] {
  return selected.includes(userId) ? selected.filter((id) => id !== userId) : [...selected, userId];
}

export function canCreateGroup(selected: readonly number[], creating: boolean): boolean {
  return !creating && selected.length >= MIN_GROUP_BUDDIES;
}

export interface HandOverPorts {
  // True when the main window's page was handed the event.
  emitToMainWindow(
    event: typeof START_GROUP_CHAT_EVENT,
    payload: StartGroupChatPayload,
  ): Promise<boolean>;
  closeOwnWindow(): Promise<void>;
}

export type HandOverOutcome = "tooFew" | "notTaken" | "closed" | "closeFailed";

// Emits the choice, and closes the window only once the main window has taken it: only the
// main window starts the session, so a choice that it did not take is lost.
export async function handOverGroupChat(
  selected: readonly number[],
  ports: HandOverPorts,
): Promise<HandOverOutcome> {
  if (selected.length < MIN_GROUP_BUDDIES) return "tooFew";
  const taken = await ports.emitToMainWindow(START_GROUP_CHAT_EVENT, {
    selectedUserIds: [...selected],
  });
  if (!taken) return "notTaken";
  try {
    await ports.closeOwnWindow();
    return "closed";
  } catch {
    return "closeFailed";
  }
}
