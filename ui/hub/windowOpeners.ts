// Other windows and taskbar attention. Placeholder until the window openers land: nothing opens
// and nothing flashes.
import type { Buddy } from "../service";
import type { MainWindowHub } from "./hubTypes";

export function openChat(hub: MainWindowHub, buddy: Buddy): void {
  void hub;
  void buddy;
}

export function openStartGroupChat(hub: MainWindowHub): void {
  void hub;
}

export function requestAttention(hub: MainWindowHub): void {
  void hub;
}
