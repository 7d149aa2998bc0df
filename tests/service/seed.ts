import { findDefaultAvatar } from "./default-avatars";
import { OFFLINE } from "./presence";
import type { Store } from "./store";
import type { Presence } from "./types";

// The demo data that every instance starts with unless told otherwise (README.md lists it).

export const SEED_PASSWORD = "password";

interface SeedAccount {
  email: string;
  displayName: string;
  imId: string;
  avatar: string | null;
  presence: Presence;
}

export const SEED_ACCOUNTS: readonly SeedAccount[] = [
  {
    email: "alice@example.com",
    displayName: "Alice Adams",
    imId: "123 456 789",
    avatar: "ocean",
    presence: OFFLINE,
  },
  {
    email: "bob@example.com",
    displayName: "Bob Brown",
    imId: "234 567 891",
    avatar: "forest",
    presence: { state: "online", note: "", nowPlaying: "Blue in Green", device: "desktop" },
  },
  {
    email: "carol@example.com",
    displayName: "Carol Clark",
    imId: "345 678 912",
    avatar: "grape",
    presence: { state: "away", note: "Back at two", nowPlaying: "", device: "web" },
  },
  {
    email: "dave@example.com",
    displayName: "Dave Davis",
    imId: "456 789 123",
    avatar: null,
    presence: OFFLINE,
  },
];

// alice, bob and carol are buddies of each other; dave is nobody's buddy.
const SEED_LINKS: readonly [string, string][] = [
  ["alice@example.com", "bob@example.com"],
  ["alice@example.com", "carol@example.com"],
  ["bob@example.com", "carol@example.com"],
];

export const SEED_INVITES: readonly { code: string; reusable: boolean }[] = [
  { code: "NUVIK-INVITE", reusable: true },
  { code: "NUVIK-ONCE", reusable: false },
];

// Invite codes exist also in an empty instance, so that accounts can be created there.
export function addInvites(store: Store): void {
  for (const { code, reusable } of SEED_INVITES) {
    store.invites.set(code, { code, reusable, used: false });
  }
}

export function seed(store: Store): void {
  for (const account of SEED_ACCOUNTS) {
    const user = store.addUser({
      email: account.email,
      password: SEED_PASSWORD,
      displayName: account.displayName,
      imId: account.imId,
    });
    const avatar = account.avatar === null ? undefined : findDefaultAvatar(account.avatar);
    if (avatar) {
      user.avatar = { bytes: avatar.png, mime: "image/png" };
      user.avatarVersion = 1;
    }
    user.presence = { ...account.presence };
  }
  for (const [a, b] of SEED_LINKS) {
    const x = store.userByEmail(a);
    const y = store.userByEmail(b);
    if (x && y) store.link(x.userId, y.userId);
  }
}
