// Typing notices, nudges and new buddies.
import { playSoundEffect } from "../../foundation";
import { requestAttention } from "../windowOpeners";
import { forward } from "./emit";
import { readFlag, readUserId } from "./read";
import type { FrameHandler } from "./types";
import { chatLabel, emitToAllWindows, NUDGE_RECV_EVENT, TYPING_UPDATE_EVENT } from "../../contract";

export const typingUpdate: FrameHandler = (_hub, data) => {
  const fromUserId = readUserId(data, "fromUserId");
  const isTyping = readFlag(data, "isTyping");
  if (fromUserId === 0) return "no fromUserId";
  forward(chatLabel(fromUserId), TYPING_UPDATE_EVENT, { fromUserId, isTyping });
  return undefined;
};

export const nudgeRecv: FrameHandler = (hub, data) => {
  const fromUserId = readUserId(data, "fromUserId");
  if (fromUserId !== 0) {
    forward(chatLabel(fromUserId), NUDGE_RECV_EVENT, { fromUserId });
  } else {
    try {
      emitToAllWindows(NUDGE_RECV_EVENT, {}).catch(() => undefined);
    } catch {
      // not delivered
    }
  }
  requestAttention(hub);
  playSoundEffect("nudge").catch(() => undefined);
  return undefined;
};

export const buddyAdded: FrameHandler = (hub) => {
  hub.roster.refreshSoon();
  return undefined;
};
