// The error banner and the short notice at the bottom right. A banner from showError keeps its
// cause, so a language change can translate it again; one from showErrorText stays as given. The
// banner of a service that does not answer ("Not connected to server") goes once connected
// again, unless another failure's banner took its place meanwhile.
import type { Translate } from "../foundation";
import { type ErrorOptions, toUserErrorMessage } from "../service";
import { TOAST_MS } from "./constants";
import { keptTimeout } from "./timers";
import type { KeptError, MainWindowSetters, MainWindowView } from "./view";

export interface Notices {
  clearError(): void;
  showErrorText(text: string): void;
  showError(err: unknown, opts?: ErrorOptions): void;
  // After a language change: a banner that came through showError, in the new language.
  retranslate(): void;
  showNotConnected(): void;
  clearNotConnected(): void;
  // A second notice replaces the first at once and stays TOAST_MS from its own start.
  showToast(text: string): void;
  // The notice's timer is cleared.
  stop(): void;
  // For the tests: the banner's kept cause, and when the notice goes.
  inspect(): { lastError: KeptError | null; toastEndsAt: number | null };
}

export interface NoticesDeps {
  set: Pick<MainWindowSetters, "setErrorText" | "setToastText">;
  latest(): Pick<MainWindowView, "errorText">;
  translate: Translate;
}

export function createNotices({ set, latest, translate }: NoticesDeps): Notices {
  let lastError: KeptError | null = null;
  // The outage's banner text while it is shown.
  let notConnectedText: string | null = null;
  const toast = keptTimeout();

  function clearError(): void {
    lastError = null;
    set.setErrorText(null);
  }

  function showErrorText(text: string): void {
    lastError = null;
    set.setErrorText(text);
  }

  return {
    clearError,
    showErrorText,
    showError(err, opts) {
      lastError = { err, opts };
      set.setErrorText(toUserErrorMessage(err, opts));
    },
    retranslate() {
      if (!lastError || latest().errorText === null) return;
      set.setErrorText(toUserErrorMessage(lastError.err, lastError.opts));
    },
    showNotConnected() {
      const text = translate("errors.notConnected") || "Not connected to server";
      notConnectedText = text;
      showErrorText(text);
    },
    clearNotConnected() {
      const text = notConnectedText;
      if (text === null) return;
      notConnectedText = null;
      if (latest().errorText === text) clearError();
    },
    showToast(text) {
      set.setToastText(text);
      toast.start(TOAST_MS, () => set.setToastText(null));
    },
    stop() {
      toast.cancel();
    },
    inspect: () => ({ lastError, toastEndsAt: toast.dueAt() }),
  };
}
