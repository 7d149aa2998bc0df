import { findDefaultAvatar } from "../../default-avatars";
import { ServiceError } from "../../errors";
import { isJpeg, isPng } from "../../png";
import { fanOutPresence } from "../../presence";
import { readText } from "../../readers";
import type { User } from "../../types";
import { json } from "../reply";
import type { Route } from "../router";

// The signed-in user's own profile and avatar.

export const AVATAR_LIMIT = 2 * 1024 * 1024;
const NAME_MAX = 64;

function ownProfile(user: User) {
  return {
    userId: user.userId,
    displayName: user.displayName,
    imId: user.imId,
    email: user.email,
    avatarVersion: user.avatarVersion,
  };
}

export const profileRoutes: Route[] = [
  {
    method: "GET",
    path: "/me",
    handle: ({ user }) => json(ownProfile(user)),
  },
  {
    method: "PUT",
    path: "/me",
    async handle({ user, readJson }) {
      const displayName = (readText(await readJson(), "displayName") ?? "").trim();
      if (displayName === "") throw new ServiceError(400, "display name must not be empty");
      if (displayName.length > NAME_MAX) throw new ServiceError(400, "display name is too long");
      user.displayName = displayName;
      return json(ownProfile(user));
    },
  },
  {
    method: "PUT",
    path: "/me/avatar",
    async handle({ core, user, req, readBytes }) {
      const mime = (req.headers["content-type"] ?? "").split(";")[0]?.trim().toLowerCase() ?? "";
      if (mime !== "image/png" && mime !== "image/jpeg") {
        throw new ServiceError(415, "avatar must be a png or jpeg image");
      }
      const bytes = await readBytes(AVATAR_LIMIT).catch((error: unknown) => {
        if (error instanceof ServiceError && error.status === 413) {
          throw new ServiceError(413, "avatar file too large (max 2 MiB)");
        }
        throw error;
      });
      if (bytes.length === 0) throw new ServiceError(400, "empty avatar");
      if (!(mime === "image/png" ? isPng(bytes) : isJpeg(bytes))) {
        throw new ServiceError(400, "the file is not a valid image of its type");
      }
      user.avatar = { bytes, mime };
      user.avatarVersion++;
      fanOutPresence(core, user.userId);
      return json({ ok: true, avatarVersion: user.avatarVersion });
    },
  },
  {
    method: "PUT",
    path: "/me/avatar/default",
    async handle({ core, user, readJson }) {
      const id = readText(await readJson(), "id") ?? "";
      const avatar = findDefaultAvatar(id);
      if (!avatar) throw new ServiceError(404, "unknown default avatar");
      user.avatar = { bytes: avatar.png, mime: "image/png" };
      user.avatarVersion++;
      fanOutPresence(core, user.userId);
      return json({ ok: true, avatarVersion: user.avatarVersion });
    },
  },
];
