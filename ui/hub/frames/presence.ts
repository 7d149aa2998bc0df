// "PRESENCE_UPDATE": one user's presence, replaced whole, and forwarded to the chat window.
import type { PresenceInfo, PresenceMap } from "../../buddies";
import { chatLabel, forward } from "./emit";
import { readNumber, readText, readUserId } from "./read";
import type { FrameHandler } from "./types";

const withEntry = (map: PresenceMap, userId: number, entry: PresenceInfo) =>
  new Map(map).set(userId, entry);

export const presenceUpdate: FrameHandler = (hub, data) => {
  const userId = readUserId(data, "userId");
  const state = readText(data, "state", "offline");
  const note = readText(data, "note");
  const nowPlaying = readText(data, "nowPlaying");
  const avatarVersion = readNumber(data, "avatarVersion");
  const device = readText(data, "device");
  if (userId === 0) return "no userId";

  const { refs, set } = hub;
  console.log(
    `[Desktop] Received presence update: user=${userId}, state=${state}, device=${device}`,
  );
  console.log(
    `[Desktop] Before update - presence for user ${userId}:`,
    refs.presenceRef.current.get(userId),
  );
  const entry: PresenceInfo = { state, note, nowPlaying, avatarVersion, device };
  // The view from its latest value, the mirror at once; the next render makes them one again.
  refs.presenceRef.current = withEntry(refs.presenceRef.current, userId, entry);
  set.setPresence((latest) => withEntry(latest, userId, entry));
  console.log(`[Desktop] After update - presence for user ${userId}:`, entry);
  console.log("[Desktop] Full presence state:", refs.presenceRef.current);

  forward(chatLabel(userId), "presence:update", { userId, state, note, nowPlaying, avatarVersion });
  return undefined;
};
