// Sending a buddy request and answering the requests of others.
import { collapseWhitespace } from "../../contract";
import type { MainWindowHub } from "../../hubCore";
import { acceptBuddy, declineBuddy, requestBuddy } from "../../service";

type RequestsHub = Pick<MainWindowHub, "set" | "latest" | "roster" | "notices">;

export const BLANK_IM_ID_TEXT = "Please enter an IM ID (e.g. 483 921 774)";

// Sends the IM ID as typed, with its white space collapsed. The dialog closes only on success.
export async function submitAddBuddy(hub: RequestsHub): Promise<void> {
  hub.notices.clearError();
  const imId = collapseWhitespace(hub.latest().addBuddyInput);
  if (imId === "") {
    hub.notices.showErrorText(BLANK_IM_ID_TEXT);
    return;
  }
  try {
    await requestBuddy(imId);
  } catch (err) {
    hub.notices.showError(err, { actionKey: "actions.addBuddy" });
    return;
  }
  hub.set.setAddBuddyOpen(false);
  hub.set.setAddBuddyInput("");
  hub.roster.refreshSoon();
}

// The pending dialog stays open either way.
export async function acceptRequest(hub: RequestsHub, userId: number): Promise<void> {
  hub.notices.clearError();
  try {
    await acceptBuddy(userId);
  } catch (err) {
    hub.notices.showError(err, { actionKey: "actions.acceptBuddy" });
    return;
  }
  hub.roster.refreshSoon();
}

// Refreshes at once; the dialog closes when the refresh gives no pending requests (also when it
// failed).
export async function declineRequest(hub: RequestsHub, userId: number): Promise<void> {
  hub.notices.clearError();
  try {
    await declineBuddy(userId);
  } catch (err) {
    hub.notices.showError(err, { actionKey: "actions.declineBuddy" });
    return;
  }
  const pending = await hub.roster.refresh();
  if (pending.length === 0) hub.set.setPendingOpen(false);
}
