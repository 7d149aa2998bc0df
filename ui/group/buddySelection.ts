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
  emitToMain(event: string, payload: StartGroupChatPayload): Promise<void>;
  closeOwnWindow(): Promise<void>;
}

export type HandOverOutcome = "tooFew" | "emitFailed" | "closed" | "closeFailed";

// Emits the choice, and closes the window only once the host has taken the event.
export async function handOverGroupChat(
  selected: readonly number[],
  ports: HandOverPorts,
): Promise<HandOverOutcome> {
  if (selected.length < MIN_GROUP_BUDDIES) return "tooFew";
  try {
    await ports.emitToMain(START_GROUP_CHAT_EVENT, { selectedUserIds: [...selected] });
  } catch {
    return "emitFailed";
  }
  try {
    await ports.closeOwnWindow();
    return "closed";
  } catch {
    return "closeFailed";
  }
}
