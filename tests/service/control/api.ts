import { TEST_WAIT_MS } from "../../../ui/testing/waits";
import { makeBuddies, addRequest } from "../buddies";
import { nowSeconds, type ServiceCore } from "../core";
import { storeAndDeliver } from "../delivery";
import type { Listener, StopMode } from "../listener";
import { ALL_STATES, clip, updatePresence } from "../presence";
import { addInvites, seed } from "../seed";
import type { NewAccount } from "../store";
import type {
  Attachment,
  FrameLogEntry,
  GroupMessage,
  Message,
  MessageAck,
  Presence,
  PushSubscription,
  UpgradeAttempt,
} from "../types";
import type { ConnectionInfo } from "../ws/hub";
import { type BurstInput, type BurstResult, sendBurst } from "./burst";
import type { DelayRuleInput, Overrides, ResponseRuleInput, Rule, RuleScope } from "./overrides";

// What tests may do to the service besides talking to it as a client would.

export interface ControlUser {
  userId: number;
  email: string;
  displayName: string;
  imId: string;
  avatarVersion: number;
  presence: Presence;
  online: boolean;
  buddies: number[];
}

export interface GroupView {
  sessionId: string;
  creatorId: number;
  invited: number[];
  members: number[];
  messages: GroupMessage[];
  createdAt: number;
}

export interface FrameFilter {
  userId?: number;
  socketId?: number;
  type?: string;
  dir?: FrameLogEntry["dir"];
  // Only entries logged after this sequence number (see lastFrameSeq).
  afterSeq?: number;
}

export interface SocketTarget {
  // Without a user: every socket, also those that have not said HELLO.
  userId?: number;
}

export interface Control {
  reset(options?: { seed?: boolean }): void;
  addUser(account: NewAccount): ControlUser;
  users(): ControlUser[];
  userByEmail(email: string): ControlUser | undefined;
  linkBuddies(userId: number, buddyId: number): void;
  unlinkBuddies(userId: number, buddyId: number): void;
  addBuddyRequest(fromUserId: number, toUserId: number): void;
  setPresence(userId: number, presence: Partial<Presence>): void;
  issueToken(userId: number, ttlSeconds?: number): string;
  addInviteCode(code: string, reusable?: boolean): void;

  sendMessage(message: {
    fromUserId: number;
    toUserId: number;
    body: string;
    attachments?: Attachment[];
    // As if a client had received and acknowledged it already (then it is not sent again).
    acknowledged?: boolean;
  }): { msgId: string; timestamp: number };
  messages(filter?: { userId?: number }): Message[];
  acks(filter?: { userId?: number }): MessageAck[];
  groups(): GroupView[];
  pushSubscriptions(): PushSubscription[];

  sockets(filter?: SocketTarget): ConnectionInfo[];
  closeSockets(target: SocketTarget & { code?: number; reason?: string }): number;
  terminateSockets(target?: SocketTarget): number;
  // Cuts the user's sockets off, as terminateSockets does, right after each of the next `times`
  // (default 1) frames of the type went out to them: a connection lost between a message and
  // its acknowledgement, say.
  cutOffAfter(rule: { userId: number; type: string; times?: number }): void;
  sendRaw(target: SocketTarget & { text: string }): number;
  // Sends `count` frames at about `perSecond`, cycling through `texts`; resolves when done.
  sendBurst(burst: BurstInput): Promise<BurstResult>;
  frames(filter?: FrameFilter): FrameLogEntry[];
  // Every WebSocket upgrade request on /ws since the last reset or clearFrames, oldest first.
  upgrades(): UpgradeAttempt[];
  lastFrameSeq(): number;
  clearFrames(): void;
  waitForFrame(filter: FrameFilter & { timeoutMs?: number }): Promise<FrameLogEntry>;

  forceResponse(rule: ResponseRuleInput): number;
  delayRoute(rule: DelayRuleInput): number;
  // Matching requests (a /ws upgrade too) are taken and never answered.
  holdRoute(rule: RuleScope): number;
  removeOverride(id: number): boolean;
  clearOverrides(): void;
  overrides(): Rule[];

  stopListening(options?: { mode?: StopMode }): Promise<void>;
  startListening(): Promise<void>;
  isListening(): boolean;
}

export interface ControlDeps {
  core: ServiceCore;
  overrides: Overrides;
  listener: Listener;
  // Whether a reset without an explicit choice loads the demo data.
  seedByDefault: boolean;
}

// A test waits for a frame that must come as long as the interface's tests wait for anything;
// the real program's tests pass their own, longer wait.
const DEFAULT_WAIT_MS = TEST_WAIT_MS;

function isValidCloseCode(code: number): boolean {
  return (
    (code >= 1000 && code <= 1014 && code !== 1004 && code !== 1005 && code !== 1006) ||
    (code >= 3000 && code <= 4999)
  );
}

function frameMatches(entry: FrameLogEntry, filter: FrameFilter): boolean {
  return (
    (filter.userId === undefined || entry.userId === filter.userId) &&
    (filter.socketId === undefined || entry.socketId === filter.socketId) &&
    (filter.type === undefined || entry.type === filter.type) &&
    (filter.dir === undefined || entry.dir === filter.dir) &&
    (filter.afterSeq === undefined || entry.seq > filter.afterSeq)
  );
}

export function createControl({ core, overrides, listener, seedByDefault }: ControlDeps): Control {
  const { store, hub } = core;

  const requireUser = (userId: number) => {
    const user = store.users.get(userId);
    if (!user) throw new Error(`no user ${userId}`);
    return user;
  };

  const view = (userId: number): ControlUser => {
    const user = requireUser(userId);
    return {
      userId: user.userId,
      email: user.email,
      displayName: user.displayName,
      imId: user.imId,
      avatarVersion: user.avatarVersion,
      presence: { ...user.presence },
      online: hub.isOnline(user.userId),
      buddies: store.buddiesOf(user.userId),
    };
  };

  return {
    reset(options) {
      // Sockets are forgotten first, so that their close events do not reach the new state.
      for (const conn of hub.forgetAll()) conn.ws.close(1012, "service restart");
      store.clear();
      addInvites(store);
      if (options?.seed ?? seedByDefault) seed(store);
      hub.clearFrames();
      hub.clearCutOffs();
      overrides.clear();
    },

    addUser(account) {
      return view(store.addUser(account).userId);
    },

    users: () => [...store.users.keys()].map(view),

    userByEmail(email) {
      const user = store.userByEmail(email);
      return user ? view(user.userId) : undefined;
    },

    linkBuddies(userId, buddyId) {
      requireUser(userId);
      requireUser(buddyId);
      if (userId === buddyId) throw new Error("a user is not their own buddy");
      makeBuddies(core, userId, buddyId);
    },

    unlinkBuddies(userId, buddyId) {
      store.unlink(userId, buddyId);
      // The only frame that makes a client reload its list.
      hub.sendToUser(userId, "BUDDY_ADDED", {});
      hub.sendToUser(buddyId, "BUDDY_ADDED", {});
    },

    addBuddyRequest(fromUserId, toUserId) {
      requireUser(fromUserId);
      requireUser(toUserId);
      if (fromUserId === toUserId || store.areBuddies(fromUserId, toUserId)) {
        throw new Error("those users cannot have a request between them");
      }
      addRequest(core, fromUserId, toUserId);
    },

    setPresence(userId, presence) {
      requireUser(userId);
      if (presence.state !== undefined && !ALL_STATES.includes(presence.state)) {
        throw new Error(`state is one of ${ALL_STATES.join(", ")}`);
      }
      const change: Partial<Presence> = {};
      if (presence.state !== undefined) change.state = presence.state;
      if (presence.note !== undefined) change.note = clip(presence.note);
      if (presence.nowPlaying !== undefined) change.nowPlaying = clip(presence.nowPlaying);
      if (presence.device !== undefined) change.device = clip(presence.device);
      updatePresence(core, userId, change);
    },

    issueToken(userId, ttlSeconds = core.tokenTtlSeconds) {
      return core.tokens.issue(userId, ttlSeconds, nowSeconds());
    },

    addInviteCode(code, reusable = true) {
      const key = code.trim().toUpperCase();
      if (key === "") throw new Error("an invite code is not empty");
      store.invites.set(key, { code: key, reusable, used: false });
    },

    sendMessage({ fromUserId, toUserId, body, attachments = [], acknowledged = false }) {
      requireUser(fromUserId);
      requireUser(toUserId);
      const message = storeAndDeliver(core, fromUserId, toUserId, body, attachments);
      if (acknowledged) message.ackedAt = message.tsUnix;
      return { msgId: message.msgId, timestamp: message.tsUnix };
    },

    messages(filter) {
      const userId = filter?.userId;
      return store.messages
        .filter((m) => userId === undefined || m.fromUserId === userId || m.toUserId === userId)
        .map((m) => ({ ...m, attachments: [...m.attachments] }));
    },

    acks(filter) {
      return store.acks.filter((a) => filter?.userId === undefined || a.userId === filter.userId);
    },

    groups: () =>
      [...store.groups.values()].map((g) => ({
        sessionId: g.sessionId,
        creatorId: g.creatorId,
        invited: [...g.invited],
        members: [...g.members],
        messages: [...g.messages],
        createdAt: g.createdAt,
      })),

    pushSubscriptions: () => [...store.pushSubscriptions],

    sockets(filter) {
      return hub.info().filter((s) => filter?.userId === undefined || s.userId === filter.userId);
    },

    closeSockets({ userId, code = 1000, reason = "" }) {
      if (!isValidCloseCode(code)) throw new Error(`${code} cannot be sent as a close code`);
      if (Buffer.byteLength(reason) > 123) throw new Error("a close reason is at most 123 bytes");
      const targets = hub.select(userId);
      for (const conn of targets) conn.ws.close(code, reason);
      return targets.length;
    },

    terminateSockets(target) {
      const targets = hub.select(target?.userId);
      for (const conn of targets) conn.ws.terminate();
      return targets.length;
    },

    cutOffAfter({ userId, type, times = 1 }) {
      requireUser(userId);
      if (type === "") throw new Error("a frame type is not empty");
      if (!Number.isSafeInteger(times) || times < 1) throw new Error("times is a count above 0");
      hub.cutOffAfter(userId, type, times);
    },

    sendRaw({ userId, text }) {
      let sent = 0;
      for (const conn of hub.select(userId)) if (hub.sendText(conn, text)) sent++;
      return sent;
    },

    sendBurst: (burst) => sendBurst(hub, burst),

    frames: (filter = {}) => hub.frames().filter((entry) => frameMatches(entry, filter)),

    upgrades: () => hub.upgrades().map((attempt) => ({ ...attempt })),

    lastFrameSeq: () => hub.lastFrameSeq(),

    clearFrames: () => hub.clearFrames(),

    waitForFrame({ timeoutMs = DEFAULT_WAIT_MS, ...filter }) {
      const found = hub.frames().find((entry) => frameMatches(entry, filter));
      if (found) return Promise.resolve(found);
      return new Promise((resolve, reject) => {
        const stop = hub.listen((entry) => {
          if (!frameMatches(entry, filter)) return;
          stop();
          clearTimeout(timer);
          resolve(entry);
        });
        const timer = setTimeout(() => {
          stop();
          reject(new Error(`no frame matching ${JSON.stringify(filter)} within ${timeoutMs} ms`));
        }, timeoutMs);
      });
    },

    forceResponse: (rule) => overrides.addResponse(rule),
    delayRoute: (rule) => overrides.addDelay(rule),
    holdRoute: (rule) => overrides.addHold(rule),
    removeOverride: (id) => overrides.remove(id),
    clearOverrides: () => overrides.clear(),
    overrides: () => overrides.list(),

    stopListening: (options) => listener.stop(options?.mode ?? "drop"),
    startListening: () => listener.start(),
    isListening: () => listener.listening,
  };
}
