// The frame dispatch: every text message of the main window's sockets, one at a time. A frame
// that cannot be read is dropped with one log line (a few per second at most); a failure ends
// that frame only.
import type { MainWindowHub } from "../../hubCore";
import {
  groupInvite,
  groupMsgRecv,
  groupParticipantJoined,
  groupParticipantLeft,
  groupSessionCreated,
  groupSessionJoined,
} from "./groups";
import { msgRecv } from "./messages";
import { buddyAdded, nudgeRecv, typingUpdate } from "./notices";
import { presenceUpdate } from "./presence";
import { createIgnoredLog, type IgnoredLog } from "./ignoredLog";
import { FrameFieldError, parseFrame } from "./read";
import type { FrameHandler } from "./types";

const HANDLERS: ReadonlyMap<string, FrameHandler> = new Map([
  ["PRESENCE_UPDATE", presenceUpdate],
  ["MSG_RECV", msgRecv],
  ["TYPING_UPDATE", typingUpdate],
  ["NUDGE_RECV", nudgeRecv],
  ["BUDDY_ADDED", buddyAdded],
  ["GROUP_INVITE", groupInvite],
  ["GROUP_SESSION_CREATED", groupSessionCreated],
  ["GROUP_SESSION_JOINED", groupSessionJoined],
  ["GROUP_MSG_RECV", groupMsgRecv],
  ["GROUP_PARTICIPANT_JOINED", groupParticipantJoined],
  ["GROUP_PARTICIPANT_LEFT", groupParticipantLeft],
]);

// Frame types are short words; anything else is cut for the log.
const shown = (type: string) => (type.length > 40 ? `${type.slice(0, 40)}…` : type);

// One log per main window's connection, so that each page counts its own.
const logs = new WeakMap<MainWindowHub["connection"], IgnoredLog>();

function ignoredLogOf(hub: MainWindowHub): IgnoredLog {
  let log = logs.get(hub.connection);
  if (!log) {
    log = createIgnoredLog();
    logs.set(hub.connection, log);
  }
  return log;
}

export function dispatchFrame(hub: MainWindowHub, text: string): void {
  const ignored = ignoredLogOf(hub);
  const frame = parseFrame(text);
  if (typeof frame === "string") {
    ignored(frame);
    return;
  }
  const handler = HANDLERS.get(frame.type);
  if (!handler) {
    ignored(`unknown type ${shown(frame.type)}`);
    return;
  }
  try {
    const reason = handler(hub, frame.data);
    if (reason !== undefined) ignored(`${frame.type}: ${reason}`);
  } catch (err) {
    if (err instanceof FrameFieldError) ignored(`${frame.type}: ${err.message}`);
    else console.error(`[WebSocket] Handling of ${frame.type} failed:`, err);
  }
}
