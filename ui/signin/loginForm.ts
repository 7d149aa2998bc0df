// The sign-in form's rules: what a submission sends, when the button is enabled, which texts show.
import { translate } from "../foundation";
import { toUserErrorMessage } from "../service";

export type LoginMode = "login" | "register";

export interface LoginFields {
  email: string;
  password: string;
  displayName: string;
  inviteCode: string;
}

export const EMPTY_FIELDS: LoginFields = {
  email: "",
  password: "",
  displayName: "",
  inviteCode: "",
};

export type Submission =
  | { kind: "login"; email: string; password: string }
  | { kind: "register"; email: string; password: string; displayName: string; inviteCode: string }
  | { kind: "notice"; key: "auth.pleaseEnterEmailAndPassword" }
  | { kind: "error"; key: "auth.pleaseFillAllFields" };

// The e-mail, display name and invite code are trimmed; the password goes as typed.
export function prepareSubmission(mode: LoginMode, fields: LoginFields): Submission {
  const email = fields.email.trim();
  const { password } = fields;
  if (mode === "login") {
    if (email === "" || password === "") {
      return { kind: "notice", key: "auth.pleaseEnterEmailAndPassword" };
    }
    return { kind: "login", email, password };
  }
  const displayName = fields.displayName.trim();
  const inviteCode = fields.inviteCode.trim();
  if (email === "" || password === "" || displayName === "" || inviteCode === "") {
    return { kind: "error", key: "auth.pleaseFillAllFields" };
  }
  return { kind: "register", email, password, displayName, inviteCode };
}

export function canSubmit(mode: LoginMode, fields: LoginFields): boolean {
  const { kind } = prepareSubmission(mode, fields);
  return kind === "login" || kind === "register";
}

// The phrase naming the failed action in the error text.
export const FAILED_ACTION_KEY: Readonly<Record<LoginMode, string>> = {
  login: "actions.login",
  register: "actions.createAccount",
};

export function titleKey(mode: LoginMode, remembered: boolean): string {
  if (mode === "register") return "auth.createAccount";
  return remembered ? "auth.welcomeBack" : "common.login";
}

export const submitLabelKey = (mode: LoginMode): string =>
  mode === "login" ? "common.login" : "auth.createAccount";

export const switchLabelKey = (mode: LoginMode): string =>
  mode === "login" ? "auth.needInvite" : "auth.backToLogin";

export const otherMode = (mode: LoginMode): LoginMode => (mode === "login" ? "register" : "login");

export interface LoginHandlers {
  onLogin(email: string, password: string): Promise<unknown>;
  onRegister(
    email: string,
    password: string,
    displayName: string,
    inviteCode: string,
  ): Promise<unknown>;
}

// Texts come back finished, in the language active now.
export type SubmitOutcome = { notice: string } | { error: string } | { signedIn: true };

export async function submitLoginForm(
  mode: LoginMode,
  fields: LoginFields,
  handlers: LoginHandlers,
): Promise<SubmitOutcome> {
  const submission = prepareSubmission(mode, fields);
  try {
    switch (submission.kind) {
      case "notice":
        return { notice: translate(submission.key) };
      case "error":
        return { error: translate(submission.key) };
      case "login":
        await handlers.onLogin(submission.email, submission.password);
        break;
      case "register":
        await handlers.onRegister(
          submission.email,
          submission.password,
          submission.displayName,
          submission.inviteCode,
        );
        break;
    }
  } catch (failure) {
    return { error: toUserErrorMessage(failure, { actionKey: FAILED_ACTION_KEY[mode] }) };
  }
  return { signedIn: true };
}
