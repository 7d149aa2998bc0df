// The taskbar attention reset on focus and on "activity:clear". Placeholder until the window
// openers land: there is no attention to reset yet.
import type { MainWindowHub } from "./hubTypes";

export function useAttentionReset(hub: MainWindowHub): void {
  void hub;
}
