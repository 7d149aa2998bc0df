import { nowSeconds } from "../../core";
import { ServiceError } from "../../errors";
import { asObject, readText } from "../../readers";
import { json } from "../reply";
import type { Route } from "../router";

// Web Push registration. The stand-in keeps the subscriptions but never pushes anything.

export const pushRoutes: Route[] = [
  {
    method: "GET",
    path: "/push/vapid-public-key",
    public: true,
    handle: ({ core }) => json({ publicKey: core.vapidPublicKey }),
  },
  {
    method: "POST",
    path: "/push/subscribe",
    async handle({ core, user, readJson }) {
      const body = await readJson();
      const endpoint = (readText(body, "endpoint") ?? "").trim();
      const keys = asObject(body.keys);
      const p256dh = keys ? (readText(keys, "p256dh") ?? "") : "";
      const auth = keys ? (readText(keys, "auth") ?? "") : "";
      if (endpoint === "" || p256dh === "" || auth === "") {
        throw new ServiceError(400, "endpoint and keys are required");
      }
      const store = core.store;
      store.pushSubscriptions = store.pushSubscriptions.filter((s) => s.endpoint !== endpoint);
      store.pushSubscriptions.push({
        userId: user.userId,
        endpoint,
        p256dh,
        auth,
        deviceType: (readText(body, "deviceType") ?? "").trim() || "web",
        tsUnix: nowSeconds(),
      });
      return json({ ok: true });
    },
  },
  {
    method: "POST",
    path: "/push/unsubscribe",
    async handle({ core, user, readJson }) {
      const endpoint = (readText(await readJson(), "endpoint") ?? "").trim();
      if (endpoint === "") throw new ServiceError(400, "endpoint is required");
      const store = core.store;
      const before = store.pushSubscriptions.length;
      store.pushSubscriptions = store.pushSubscriptions.filter(
        (s) => !(s.endpoint === endpoint && s.userId === user.userId),
      );
      return json({ ok: true, removed: before - store.pushSubscriptions.length });
    },
  },
];
