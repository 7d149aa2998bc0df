// Re-authentication. Placeholder until the dialog lands: nothing asks for it and nothing is sent.
import type { MainWindowHub } from "./hubTypes";

export function requireReauth(hub: MainWindowHub, reason: string): void {
  void hub;
  void reason;
}

export function submitReauth(hub: MainWindowHub): void {
  void hub;
}
