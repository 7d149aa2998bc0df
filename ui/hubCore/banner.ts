// The error banner. Texts from showError are kept with their cause so a language change can
// translate them again; texts from showErrorText stay as given.
import { type ErrorOptions, toUserErrorMessage } from "../service";
import type { MainWindowHub } from "./hubTypes";

type BannerHub = Pick<MainWindowHub, "set" | "refs">;

export function clearError(hub: BannerHub): void {
  hub.refs.lastErrorRef.current = null;
  hub.set.setErrorText(null);
}

export function showErrorText(hub: BannerHub, text: string): void {
  hub.refs.lastErrorRef.current = null;
  hub.set.setErrorText(text);
}

export function showError(hub: BannerHub, err: unknown, opts?: ErrorOptions): void {
  hub.refs.lastErrorRef.current = { err, opts };
  hub.set.setErrorText(toUserErrorMessage(err, opts));
}

// After a language change: a banner that came through showError, in the new language.
export function retranslateBanner(hub: Pick<MainWindowHub, "set" | "refs" | "latest">): void {
  const kept = hub.refs.lastErrorRef.current;
  if (!kept || hub.latest().errorText === null) return;
  hub.set.setErrorText(toUserErrorMessage(kept.err, kept.opts));
}
