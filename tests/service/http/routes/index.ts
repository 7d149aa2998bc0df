import type { Route } from "../router";
import { attachmentRoutes } from "./attachments";
import { authRoutes } from "./auth";
import { avatarRoutes } from "./avatars";
import { buddyRoutes } from "./buddies";
import { messageRoutes } from "./messages";
import { profileRoutes } from "./profile";
import { pushRoutes } from "./push";

export const serviceRoutes: readonly Route[] = [
  ...authRoutes,
  ...profileRoutes,
  ...avatarRoutes,
  ...buddyRoutes,
  ...messageRoutes,
  ...attachmentRoutes,
  ...pushRoutes,
];
