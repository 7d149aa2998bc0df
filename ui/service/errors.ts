// Turns any failure into one short sentence for the user, in the current language.
import { translate } from "../foundation";

export interface ErrorOptions {
  // Translation key of the phrase naming the failed action, such as "actions.login".
  actionKey?: string;
  actionParams?: Record<string, unknown>;
  // The phrase itself, used when no actionKey is given.
  action?: string;
}

const USER_MESSAGE_LIMIT = 160;

const SESSION_WORDS = [
  "missing token",
  "not logged in",
  "bad token",
  "token expired",
  "expired token",
  "policy",
];
const NETWORK_WORDS = ["cors", "failed to fetch", "networkerror", "load failed", "fetch failed"];
const TIMEOUT_WORDS = ["timeout", "timed out"];

const SERVER_PROBLEM = /(?<![A-Za-z0-9_])(?:500|502|503|504)(?![A-Za-z0-9_])/;
const NO_ACCESS = /(?<![A-Za-z0-9_])(?:401|403)(?![A-Za-z0-9_])/;
// Two capitals side by side that end a word: "JSON", "IM".
const SHOUTED_WORD = /[A-Z][A-Z](?![A-Za-z0-9_])/;

const REQUEST_PREFIXES = ["GET", "POST", "PUT", "DELETE"].map(
  (method) => new RegExp(`^${method}\\s+/\\S+\\s+failed:\\s*`, "i"),
);

export function errorToText(error: unknown): string {
  if (typeof error === "string") return error;
  if (typeof error !== "object" || error === null) return "";
  const message: unknown = (error as { message?: unknown }).message;
  if (typeof message === "string") return message;
  try {
    return String(error);
  } catch {
    return "";
  }
}

// "GET /me failed: 401 bad token" -> "401 bad token".
export function stripRequestPrefix(text: string): string {
  let rest = text;
  for (const prefix of REQUEST_PREFIXES) rest = rest.replace(prefix, "");
  return rest.trim();
}

function containsAny(text: string, words: readonly string[]): boolean {
  const lower = text.toLowerCase();
  return words.some((word) => lower.includes(word));
}

// A short plain message from the service may be shown as it is.
function isPlainShortMessage(message: string): boolean {
  return message !== "" && message.length <= USER_MESSAGE_LIMIT && !SHOUTED_WORD.test(message);
}

function actionPhrase(options: ErrorOptions): string {
  if (options.actionKey) return translate(options.actionKey, options.actionParams);
  return options.action ?? "";
}

function withAction(plainKey: string, actionKey: string, action: string): string {
  return action === "" ? translate(plainKey) : translate(actionKey, { action });
}

export function toUserErrorMessage(error: unknown, options: ErrorOptions = {}): string {
  const message = stripRequestPrefix(errorToText(error)).trim();
  const action = actionPhrase(options);
  if (containsAny(message, SESSION_WORDS)) return translate("errors.sessionExpired");
  if (containsAny(message, NETWORK_WORDS)) {
    return withAction("errors.network", "errors.networkAction", action);
  }
  if (containsAny(message, TIMEOUT_WORDS)) {
    return withAction("errors.timeout", "errors.timeoutAction", action);
  }
  if (SERVER_PROBLEM.test(message)) return translate("errors.serverProblems");
  if (NO_ACCESS.test(message)) return translate("errors.noAccess");
  if (isPlainShortMessage(message)) return message;
  return withAction("errors.generic", "errors.genericAction", action);
}
