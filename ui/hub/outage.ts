// The banner of a service that does not answer: "Not connected to server" while the connection
// waits for it (the check before a sign-out is the connection's, ui/hubCore/serviceCheck.ts), and
// gone once connected again.
import { clearError, type MainWindowHub, showErrorText } from "../hubCore";

type BannerHub = Pick<MainWindowHub, "set" | "refs" | "latest" | "translate">;

// The banner text shown for the outage, by main window, while it is shown.
const shownTexts = new WeakMap<MainWindowHub["refs"], string>();

export function showNotConnected(hub: BannerHub): void {
  const text = hub.translate("errors.notConnected") || "Not connected to server";
  shownTexts.set(hub.refs, text);
  showErrorText(hub, text);
}

// Once connected again; a banner that another failure put up meanwhile stays.
export function clearNotConnected(hub: BannerHub): void {
  const text = shownTexts.get(hub.refs);
  if (text === undefined) return;
  shownTexts.delete(hub.refs);
  if (hub.latest().errorText === text) clearError(hub);
}
