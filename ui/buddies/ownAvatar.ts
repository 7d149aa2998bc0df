// The user's own avatar. Placeholder until the avatar work lands: nothing is fetched or sent.
import type { MainWindowHub } from "../hub";

export async function loadMyAvatar(hub: MainWindowHub, userId: number): Promise<void> {
  void hub;
  void userId;
}

export async function uploadAvatar(hub: MainWindowHub, file: File): Promise<void> {
  void hub;
  void file;
}

export async function pickDefaultAvatar(hub: MainWindowHub, id: string): Promise<void> {
  void hub;
  void id;
}
