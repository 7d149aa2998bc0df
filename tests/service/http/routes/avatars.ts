import { defaultAvatars, thumbnailPath } from "../../default-avatars";
import { ServiceError } from "../../errors";
import { toId } from "../../readers";
import { bytes, json } from "../reply";
import type { Route } from "../router";

// Avatars of any user, and the list of default avatars with their thumbnails.

export const avatarRoutes: Route[] = [
  {
    method: "GET",
    path: "/users/:id/avatar",
    handle({ core, params, url }) {
      const userId = toId(params.id);
      const user = userId === undefined ? undefined : core.store.users.get(userId);
      if (!user) throw new ServiceError(404, "user not found");
      if (!user.avatar) throw new ServiceError(404, "no avatar");
      // An address with ?v= names one version, which never changes.
      const cache = url.searchParams.has("v") ? "private, max-age=86400" : "no-cache";
      return bytes(user.avatar.bytes, user.avatar.mime, {
        "Cache-Control": cache,
        "X-Avatar-Version": String(user.avatarVersion),
      });
    },
  },
  {
    method: "GET",
    path: "/avatars/defaults",
    handle: () =>
      json({
        items: defaultAvatars().map(({ id, name }) => ({ id, name, url: thumbnailPath(id) })),
      }),
  },
  {
    method: "GET",
    path: "/avatars/defaults/:file",
    handle({ params }) {
      const avatar = defaultAvatars().find((a) => `${a.id}.png` === params.file);
      if (!avatar) throw new ServiceError(404, "not found");
      return bytes(avatar.thumbnailPng, "image/png", { "Cache-Control": "private, max-age=86400" });
    },
  },
];
