// A link clicked in another window opens in the default browser, through the host.
import { invokeHostCommand } from "../../foundation";
import { type BridgeListener, bridgeListeners, ignoreFailure } from "./listener";
import { asText, OPEN_URL_EVENT } from "../../contract";

const SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

// Trimmed, with the scheme in lower case ("HTTPS://x" becomes "https://x"); "" for blanks.
export function linkForHost(url: string): string {
  const trimmed = url.trim();
  const scheme = SCHEME.exec(trimmed)?.[0];
  return scheme ? scheme.toLowerCase() + trimmed.slice(scheme.length) : trimmed;
}

export const linkListeners: BridgeListener[] = bridgeListeners([
  [
    OPEN_URL_EVENT,
    (hub, payload, sender) => {
      const url = linkForHost(asText(payload.url));
      if (url === "") return;
      // A window that asks faster than a person clicks was taken over: the rest are dropped.
      if (!hub.windows.links.take(sender ?? "", Date.now())) {
        console.warn(`[MainWindow] Link not opened, too many from ${sender ?? "a window"}`);
        return;
      }
      // The host refuses what is not http(s); nothing is reported.
      invokeHostCommand("open_url", { url }).catch(ignoreFailure);
    },
  ],
]);
