// "PRESENCE_UPDATE": one user's presence, replaced whole, and forwarded to the chat window.
import type { PresenceInfo } from "../../buddies";
import { forward } from "./emit";
import { readDecimal, readText, readUserId } from "./read";
import type { FrameHandler } from "./types";
import { chatLabel, PRESENCE_UPDATE_EVENT } from "../../contract";

export const presenceUpdate: FrameHandler = (hub, data) => {
  const userId = readUserId(data, "userId");
  const state = readText(data, "state", "offline");
  const note = readText(data, "note");
  const nowPlaying = readText(data, "nowPlaying");
  const avatarVersion = readDecimal(data, "avatarVersion");
  const device = readText(data, "device");
  if (userId === 0) return "no userId";

  console.log(
    `[Desktop] Received presence update: user=${userId}, state=${state}, device=${device}`,
  );
  console.log(
    `[Desktop] Before update - presence for user ${userId}:`,
    hub.presence.current().get(userId),
  );
  const entry: PresenceInfo = { state, note, nowPlaying, avatarVersion, device };
  // The mirror at once; the view, and the log of the whole map, at the next animation frame.
  hub.presence.queue(userId, entry);
  console.log(`[Desktop] After update - presence for user ${userId}:`, entry);

  forward(chatLabel(userId), PRESENCE_UPDATE_EVENT, {
    userId,
    state,
    note,
    nowPlaying,
    avatarVersion,
  });
  return undefined;
};
