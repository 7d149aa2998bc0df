// Before too many failed connections in a row sign the user out, one request with the token asks
// whether the service is there. A service that is away (unreachable, out of time, a 5xx answer:
// a network blip, a restart) is waited for on the reconnect delays while the banner says "Not
// connected to server"; a refused token goes to the re-authentication, as every 401 does; the
// profile earns the connection one more attempt (connection.ts); any other answer (a 403 of a
// suspended account, a 404, an unreadable reply) signs the user out.
import { getMe, serviceFailureOf } from "../service";
import { clearError, type MainWindowHub, showErrorText } from "../hubCore";

export type ServiceCheck = "profile" | "refused" | "token refused" | "away";

export async function checkService(): Promise<ServiceCheck> {
  try {
    await getMe();
    return "profile";
  } catch (err) {
    const failure = serviceFailureOf(err);
    if (failure === "unreachable") return "away";
    return failure === "answered" ? "refused" : failure;
  }
}

type BannerHub = Pick<MainWindowHub, "set" | "refs" | "viewRef" | "translate">;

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
  if (hub.viewRef.current.errorText === text) clearError(hub);
}
