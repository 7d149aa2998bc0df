// The group windows' requests: a new session from the picker, messages and leaving.
import { takePickerStart } from "../../hubCore";
import { createGroupSession } from "../windowOpeners";
import { type BridgeListener, bridgeListeners } from "./listener";
import { isGroupPicker, speaksForSession } from "./scope";
import { asText, asUserId, GROUP_LEAVE_EVENT, GROUP_SEND_EVENT } from "../../contract";

// Session ids are the service's texts; anything else names no session.
const readSessionId = (value: unknown): string => (typeof value === "string" ? value : "");

const MIN_GROUP_INVITEES = 2;

// The picker's choice when it is two or more user ids, else none.
export function groupInvitees(value: unknown): number[] | null {
  if (!Array.isArray(value) || value.length < MIN_GROUP_INVITEES) return null;
  return value.every((id) => typeof id === "number" && asUserId(id) === id) ? value : null;
}

export const groupStartListeners: BridgeListener[] = bridgeListeners([
  [
    "start-group-chat",
    (hub, payload, sender) => {
      if (!isGroupPicker(sender)) return;
      const invitees = groupInvitees(payload.selectedUserIds);
      if (!invitees) return;
      if (!takePickerStart(hub.windows.groups)) {
        console.warn("[MainWindow] Ignored start-group-chat: this picker has started its group");
        return;
      }
      createGroupSession(hub, invitees);
    },
  ],
]);

export const groupListeners: BridgeListener[] = bridgeListeners([
  [
    GROUP_SEND_EVENT,
    (hub, payload, sender) => {
      const sessionId = readSessionId(payload.sessionId);
      const body = asText(payload.body);
      if (!speaksForSession(sender, sessionId) || body.trim() === "") return;
      const clientMsgId = asText(payload.clientMsgId);
      hub.connection.send("GROUP_MSG_SEND", { sessionId, body, clientMsgId, attachments: [] });
    },
  ],
  [
    GROUP_LEAVE_EVENT,
    (hub, payload, sender) => {
      const sessionId = readSessionId(payload.sessionId);
      if (speaksForSession(sender, sessionId)) {
        hub.connection.send("LEAVE_GROUP_SESSION", { sessionId });
      }
    },
  ],
]);
