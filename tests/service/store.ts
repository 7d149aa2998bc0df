import {
  formatImId,
  hashPassword,
  imIdDigits,
  newSalt,
  normalizeEmail,
  passwordMatches,
  randomImId,
} from "./accounts";
import type {
  BuddyRequest,
  GroupSession,
  InviteCode,
  Message,
  MessageAck,
  PushSubscription,
  StoredAttachment,
  User,
  UserSummary,
} from "./types";

export interface NewAccount {
  email: string;
  password: string;
  displayName: string;
  // Nine digits, with or without blanks; a fresh one is drawn when absent.
  imId?: string;
}

export class AccountError extends Error {}

// Everything the service knows, in memory. Socket state lives in the hub, not here.
export class Store {
  readonly users = new Map<number, User>();
  private readonly buddyLinks = new Map<number, Set<number>>();
  requests: BuddyRequest[] = [];
  messages: Message[] = [];
  readonly attachments = new Map<string, StoredAttachment>();
  readonly groups = new Map<string, GroupSession>();
  pushSubscriptions: PushSubscription[] = [];
  readonly invites = new Map<string, InviteCode>();
  acks: MessageAck[] = [];
  private counters = { user: 1, message: 1, attachment: 1, groupMessage: 1 };

  clear(): void {
    this.users.clear();
    this.buddyLinks.clear();
    this.requests = [];
    this.messages = [];
    this.attachments.clear();
    this.groups.clear();
    this.pushSubscriptions = [];
    this.invites.clear();
    this.acks = [];
    this.counters = { user: 1, message: 1, attachment: 1, groupMessage: 1 };
  }

  addUser(account: NewAccount): User {
    const email = normalizeEmail(account.email);
    if (this.userByEmail(email)) throw new AccountError("email already registered");
    let imId: string;
    if (account.imId !== undefined) {
      const digits = imIdDigits(account.imId);
      if (!digits) throw new AccountError("an IM ID is nine digits");
      imId = formatImId(digits);
      if (this.userByImId(imId)) throw new AccountError("IM ID already taken");
    } else {
      do imId = randomImId();
      while (this.userByImId(imId));
    }
    const salt = newSalt();
    const user: User = {
      userId: this.counters.user++,
      email,
      passwordSalt: salt,
      passwordHash: hashPassword(account.password, salt),
      displayName: account.displayName.trim(),
      imId,
      avatar: null,
      avatarVersion: 0,
      presence: { state: "offline", note: "", nowPlaying: "", device: "" },
    };
    this.users.set(user.userId, user);
    return user;
  }

  userByEmail(email: string): User | undefined {
    const wanted = normalizeEmail(email);
    for (const user of this.users.values()) if (user.email === wanted) return user;
    return undefined;
  }

  // Finds a user by IM ID as typed: blanks do not matter, the nine digits do.
  userByImId(typed: string): User | undefined {
    const digits = imIdDigits(typed);
    if (!digits) return undefined;
    for (const user of this.users.values()) if (user.imId.replace(/ /g, "") === digits) return user;
    return undefined;
  }

  checkLogin(email: string, password: string): User | undefined {
    const user = this.userByEmail(email);
    if (!user || !passwordMatches(password, user.passwordSalt, user.passwordHash)) return undefined;
    return user;
  }

  summary(user: User): UserSummary {
    return { userId: user.userId, displayName: user.displayName, imId: user.imId };
  }

  nameOf(userId: number): string {
    return this.users.get(userId)?.displayName ?? "";
  }

  buddiesOf(userId: number): number[] {
    return [...(this.buddyLinks.get(userId) ?? [])].sort((a, b) => a - b);
  }

  areBuddies(a: number, b: number): boolean {
    return this.buddyLinks.get(a)?.has(b) ?? false;
  }

  link(a: number, b: number): void {
    if (a === b) return;
    for (const [x, y] of [
      [a, b],
      [b, a],
    ] as const) {
      const set = this.buddyLinks.get(x) ?? new Set<number>();
      set.add(y);
      this.buddyLinks.set(x, set);
    }
    this.requests = this.requests.filter(
      (r) => !(r.fromUserId === a && r.toUserId === b) && !(r.fromUserId === b && r.toUserId === a),
    );
  }

  unlink(a: number, b: number): void {
    this.buddyLinks.get(a)?.delete(b);
    this.buddyLinks.get(b)?.delete(a);
  }

  findRequest(fromUserId: number, toUserId: number): BuddyRequest | undefined {
    return this.requests.find((r) => r.fromUserId === fromUserId && r.toUserId === toUserId);
  }

  removeRequest(fromUserId: number, toUserId: number): void {
    this.requests = this.requests.filter(
      (r) => !(r.fromUserId === fromUserId && r.toUserId === toUserId),
    );
  }

  nextMessageId(): { msgId: string; seq: number } {
    const seq = this.counters.message++;
    return { msgId: `m-${seq}`, seq };
  }

  nextAttachmentId(): string {
    return `att-${this.counters.attachment++}`;
  }

  nextGroupMessageId(): string {
    return `gm-${this.counters.groupMessage++}`;
  }
}
