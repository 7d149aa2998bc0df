import { nowSeconds, type ServiceCore } from "./core";
import { ServiceError } from "./errors";
import { presenceEntry } from "./presence";

// Buddy links and requests. Whoever gains a buddy or a request hears "BUDDY_ADDED" on every
// socket, and new buddies get each other's presence at once.

export type RequestOutcome = "requested" | "linked";

function tellBuddyAdded(core: ServiceCore, ...userIds: number[]): void {
  for (const userId of userIds) core.hub.sendToUser(userId, "BUDDY_ADDED", {});
}

function sharePresence(core: ServiceCore, a: number, b: number): void {
  for (const [to, about] of [
    [a, b],
    [b, a],
  ] as const) {
    const { userId, state, note, nowPlaying, avatarVersion, device } = presenceEntry(core, about);
    core.hub.sendToUser(to, "PRESENCE_UPDATE", {
      userId,
      state,
      note,
      nowPlaying,
      avatarVersion,
      device,
    });
  }
}

export function makeBuddies(core: ServiceCore, a: number, b: number): void {
  core.store.link(a, b);
  tellBuddyAdded(core, a, b);
  sharePresence(core, a, b);
}

// A request to the owner of an IM ID; a request back to someone who already asked links both.
export function requestBuddy(core: ServiceCore, fromUserId: number, imId: string): RequestOutcome {
  const { store } = core;
  const target = store.userByImId(imId);
  if (!target) throw new ServiceError(404, "user not found");
  if (target.userId === fromUserId) throw new ServiceError(409, "you cannot add yourself");
  if (store.areBuddies(fromUserId, target.userId)) {
    throw new ServiceError(409, "you are already buddies");
  }
  if (store.findRequest(target.userId, fromUserId)) {
    makeBuddies(core, fromUserId, target.userId);
    return "linked";
  }
  if (store.findRequest(fromUserId, target.userId)) {
    throw new ServiceError(409, "buddy request already sent");
  }
  addRequest(core, fromUserId, target.userId);
  return "requested";
}

export function addRequest(core: ServiceCore, fromUserId: number, toUserId: number): void {
  if (core.store.findRequest(fromUserId, toUserId)) return;
  core.store.requests.push({ fromUserId, toUserId, tsUnix: nowSeconds() });
  tellBuddyAdded(core, toUserId);
}

export function acceptRequest(core: ServiceCore, userId: number, fromUserId: number): void {
  if (!core.store.findRequest(fromUserId, userId)) {
    throw new ServiceError(404, "no pending request from that user");
  }
  makeBuddies(core, userId, fromUserId);
}

export function declineRequest(core: ServiceCore, userId: number, fromUserId: number): void {
  if (!core.store.findRequest(fromUserId, userId)) {
    throw new ServiceError(404, "no pending request from that user");
  }
  core.store.removeRequest(fromUserId, userId);
}
