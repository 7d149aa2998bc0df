import { acceptRequest, declineRequest, requestBuddy } from "../../buddies";
import { ServiceError } from "../../errors";
import { presenceEntry } from "../../presence";
import { readId, readText } from "../../readers";
import { json } from "../reply";
import type { Route } from "../router";

// The buddy list, buddy requests and the presence of all buddies.

export const buddyRoutes: Route[] = [
  {
    method: "GET",
    path: "/buddies",
    handle({ core, user }) {
      const { store } = core;
      return json(
        store.buddiesOf(user.userId).flatMap((id) => {
          const buddy = store.users.get(id);
          return buddy ? [store.summary(buddy)] : [];
        }),
      );
    },
  },
  {
    method: "GET",
    path: "/buddies/pending",
    handle({ core, user }) {
      const { store } = core;
      return json(
        store.requests
          .filter((r) => r.toUserId === user.userId)
          .flatMap((r) => {
            const from = store.users.get(r.fromUserId);
            return from ? [store.summary(from)] : [];
          }),
      );
    },
  },
  {
    method: "POST",
    path: "/buddies/request",
    async handle({ core, user, readJson }) {
      const imId = (readText(await readJson(), "imId") ?? "").trim();
      if (imId === "") throw new ServiceError(400, "imId is required");
      const outcome = requestBuddy(core, user.userId, imId);
      return json({ ok: true, status: outcome });
    },
  },
  {
    method: "POST",
    path: "/buddies/accept",
    async handle({ core, user, readJson }) {
      const fromUserId = readId(await readJson(), "fromUserId");
      if (fromUserId === undefined) throw new ServiceError(400, "fromUserId is required");
      acceptRequest(core, user.userId, fromUserId);
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/buddies/decline",
    async handle({ core, user, readJson }) {
      const fromUserId = readId(await readJson(), "fromUserId");
      if (fromUserId === undefined) throw new ServiceError(400, "fromUserId is required");
      declineRequest(core, user.userId, fromUserId);
      return json({ ok: true });
    },
  },
  {
    method: "GET",
    path: "/presence/all",
    handle: ({ core, user }) =>
      json(core.store.buddiesOf(user.userId).map((id) => presenceEntry(core, id))),
  },
];
