// The display name and the interface language. Placeholder until the profile header lands:
// nothing changes.
import type { MainWindowHub } from "../hub";

export function changeDisplayName(hub: MainWindowHub, text: string): void {
  void hub;
  void text;
}

export function switchLanguage(hub: MainWindowHub, code: string): void {
  void hub;
  void code;
}
