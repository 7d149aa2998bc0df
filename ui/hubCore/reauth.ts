// The re-authentication dialog's state: whether it is open, the failed log-in's cause (shown
// again in a new language), and the unread counts the start-up left to it. A refused session
// opens it (ui/hub/reauthPrompt.ts); signing in there closes it (ui/hub/reauth.ts).
import { type ErrorOptions, toUserErrorMessage } from "../service";
import type { KeptError, MainWindowSetters, MainWindowView } from "./view";

export interface Reauthentication {
  isOpen(): boolean;
  // Opens the dialog for `reason`, with the password and the error cleared; the address field
  // gets `email` unless the user typed one in an earlier opening.
  open(reason: string, email: string): void;
  // Signed in again: closed, its password and reason cleared.
  close(): void;
  showError(err: unknown, opts: ErrorOptions): void;
  clearError(): void;
  // After a language change: a shown error in the new language.
  retranslateError(): void;
  // The start-up found the session refused before it asked for the unread counts.
  oweUnreadCounts(): void;
  // True once after oweUnreadCounts.
  takeOwedUnreadCounts(): boolean;
  // The view has gone: a log-in that ends now signs nobody in.
  stop(): void;
  isStopped(): boolean;
}

export interface ReauthDeps {
  set: Pick<
    MainWindowSetters,
    "setReauthOpen" | "setReauthReason" | "setReauthError" | "setReauthPassword" | "setReauthEmail"
  >;
  latest(): Pick<MainWindowView, "reauthError">;
}

export function createReauthentication({ set, latest }: ReauthDeps): Reauthentication {
  let opened = false;
  let lastError: KeptError | null = null;
  let owedCounts = false;
  let stopped = false;

  function clearError(): void {
    lastError = null;
    set.setReauthError("");
  }

  return {
    isOpen: () => opened,
    open(reason, email) {
      set.setReauthReason(reason);
      clearError();
      set.setReauthPassword("");
      set.setReauthEmail((typed) => (typed === "" ? email : typed));
      opened = true;
      set.setReauthOpen(true);
    },
    close() {
      set.setReauthOpen(false);
      opened = false;
      set.setReauthPassword("");
      set.setReauthReason("");
    },
    showError(err, opts) {
      lastError = { err, opts };
      set.setReauthError(toUserErrorMessage(err, opts));
    },
    clearError,
    retranslateError() {
      if (!lastError || latest().reauthError === "") return;
      set.setReauthError(toUserErrorMessage(lastError.err, lastError.opts));
    },
    oweUnreadCounts() {
      owedCounts = true;
    },
    takeOwedUnreadCounts() {
      const owed = owedCounts;
      owedCounts = false;
      return owed;
    },
    stop() {
      stopped = true;
    },
    isStopped: () => stopped,
  };
}
