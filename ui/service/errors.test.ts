import { beforeAll, describe, expect, it } from "vitest";
import { initI18n } from "../foundation";
import { errorToText, stripRequestPrefix, toUserErrorMessage, type ErrorOptions } from "./errors";

const SESSION = "Your session has expired. Please log in again.";
const NETWORK = "Can’t connect to the server. Check your network and try again.";
const network = (action: string) =>
  `Can’t connect to the server to ${action}. Check your network and try again.`;
const TIMEOUT = "The connection took too long. Try again.";
const timeout = (action: string) =>
  `The connection took too long while trying to ${action}. Try again.`;
const SERVER = "The server is having problems right now. Try again soon.";
const NO_ACCESS = "You don’t have access (log in again and try).";
const GENERIC = "Something went wrong. Try again.";
const generic = (action: string) => `Something went wrong while trying to ${action}. Try again.`;

const plain160 = `${"abcdefghi ".repeat(15)}abcdefghij`;
const buddies: ErrorOptions = { actionKey: "actions.fetchBuddyList" };

describe("toUserErrorMessage", () => {
  beforeAll(() => {
    initI18n("en");
  });

  it.each<[string, "en" | "da", unknown, ErrorOptions | undefined, string]>([
    // 1: the session has ended
    ["missing token", "en", new Error("missing token"), buddies, SESSION],
    [
      "401 with bad token: rule 1 before rule 5",
      "en",
      new Error("401 bad token"),
      undefined,
      SESSION,
    ],
    ["any letter case", "en", "Not Logged In", undefined, SESSION],
    ["token expired", "en", new Error("401 token expired"), undefined, SESSION],
    ["expired token", "en", "expired token", undefined, SESSION],
    ["a policy close", "en", "socket closed: POLICY", undefined, SESSION],
    // 2: the service cannot be reached
    [
      "failed to fetch with an action key",
      "en",
      new TypeError("Failed to fetch"),
      buddies,
      network("fetch the buddy list"),
    ],
    ["failed to fetch without options", "en", new TypeError("Failed to fetch"), undefined, NETWORK],
    [
      "NetworkError with a plain action",
      "en",
      "NetworkError when attempting to fetch resource.",
      { action: "update display name" },
      network("update display name"),
    ],
    ["cors", "en", "Cross-Origin request blocked: CORS header missing", undefined, NETWORK],
    ["load failed", "en", "Load failed", undefined, NETWORK],
    [
      "fetch failed",
      "en",
      new TypeError("fetch failed"),
      { actionKey: "actions.login" },
      network("log in"),
    ],
    [
      "503 whose body says failed to fetch: rule 2 first",
      "en",
      "503 failed to fetch upstream",
      undefined,
      NETWORK,
    ],
    // 3: too slow
    ["timeout", "en", "Request timeout", undefined, TIMEOUT],
    [
      "timed out with an action",
      "en",
      "The operation timed out.",
      { actionKey: "actions.login" },
      timeout("log in"),
    ],
    // 4: server problems, whole words only
    ["500", "en", new Error("500 internal error"), buddies, SERVER],
    ["502 whatever the body", "en", "502 you cannot add yourself", undefined, SERVER],
    ["503 in brackets", "en", "maintenance (503)", undefined, SERVER],
    ["504 after a hyphen", "en", "gateway-504.", undefined, SERVER],
    ["1500 is no server problem", "en", "1500 messages kept", undefined, "1500 messages kept"],
    ["5000 is no server problem", "en", "limit 5000 reached", undefined, "limit 5000 reached"],
    ["500 glued to a letter", "en", "code e500 seen", undefined, "code e500 seen"],
    ["500 glued to an underscore", "en", "code 500_x seen", undefined, "code 500_x seen"],
    // 5: no access
    ["401 with the status text", "en", new Error("401 Unauthorized"), undefined, NO_ACCESS],
    [
      "403 with the service's text",
      "en",
      new Error("403 invalid invite code"),
      undefined,
      NO_ACCESS,
    ],
    ["4031 is no 403", "en", "ticket 4031 closed", undefined, "ticket 4031 closed"],
    // 6: the service's own short text
    [
      "a short plain text",
      "en",
      new Error("409 you are already buddies"),
      buddies,
      "409 you are already buddies",
    ],
    ["trimmed", "en", "  you cannot add yourself \n", undefined, "you cannot add yourself"],
    ["exactly 160 units", "en", plain160, undefined, plain160],
    ["161 units", "en", `${plain160}x`, undefined, GENERIC],
    ["160 units of emoji", "en", "😀".repeat(80), undefined, "😀".repeat(80)],
    ["161 units with emoji", "en", `${"😀".repeat(80)}a`, buddies, generic("fetch the buddy list")],
    ["a word such as JSON", "en", "unexpected JSON body", undefined, GENERIC],
    ["IM before a blank", "en", "IM ID not found", undefined, GENERIC],
    ["two capitals before a hyphen", "en", "code NUVIK-ONCE used up", undefined, GENERIC],
    ["two capitals ending the text", "en", "all OK", undefined, GENERIC],
    [
      "a capital starting each word",
      "en",
      "Invalid Email Or Password",
      undefined,
      "Invalid Email Or Password",
    ],
    ["two capitals before a small letter", "en", "MEssage too long", undefined, "MEssage too long"],
    ["two capitals before an underscore", "en", "set NO_CACHE", undefined, GENERIC],
    ["two capitals before a digit", "en", "route V2x is gone", undefined, "route V2x is gone"],
    [
      "a request prefix is judged without it",
      "en",
      new Error("GET /buddies failed: user not found"),
      undefined,
      "user not found",
    ],
    [
      "a prefix in another letter case",
      "en",
      "post /me/avatar FAILED:   file too large",
      undefined,
      "file too large",
    ],
    ["a prefix before a status", "en", "PUT /me failed: 401 Unauthorized", undefined, NO_ACCESS],
    // 7: everything else
    ["nothing", "en", null, undefined, GENERIC],
    ["nothing, with an action", "en", undefined, buddies, generic("fetch the buddy list")],
    ["an empty message", "en", new Error(""), undefined, GENERIC],
    [
      "a white-space message, with an action",
      "en",
      new Error(" \t "),
      { action: "update display name" },
      generic("update display name"),
    ],
    ["a number", "en", 42, undefined, GENERIC],
    [
      "a key without text counts as no action",
      "en",
      "bad JSON",
      { actionKey: "actions.openGroupChat" },
      GENERIC,
    ],
    [
      "the key wins over the plain action",
      "en",
      "bad JSON",
      { actionKey: "actions.addBuddy", action: "other" },
      generic("add a buddy"),
    ],
    ["the action is not escaped", "en", "bad JSON", { action: "save <b>&" }, generic("save <b>&")],
    // the active language
    [
      "Danish network with an action",
      "da",
      new TypeError("Failed to fetch"),
      buddies,
      "Kan ikke forbinde til serveren for at hente buddy-listen. Tjek netværk og prøv igen.",
    ],
    ["Danish session", "da", "missing token", undefined, "Din session er udløbet. Log ind igen."],
    [
      "Danish generic with an action",
      "da",
      "bad JSON",
      { actionKey: "actions.login" },
      "Der gik noget galt, da vi prøvede at logge ind. Prøv igen.",
    ],
    [
      "Danish keeps the service's text",
      "da",
      "409 you are already buddies",
      undefined,
      "409 you are already buddies",
    ],
    ["back in English", "en", "bad JSON", { actionKey: "actions.login" }, generic("log in")],
  ])("%s (%s)", (_name, language, error, options, expected) => {
    initI18n(language);
    expect(toUserErrorMessage(error, options)).toBe(expected);
  });
});

describe("errorToText", () => {
  const custom = { toString: () => "custom text" };
  it.each<[string, unknown, string]>([
    ["a text", "boom", "boom"],
    ["an error's message", new Error("boom"), "boom"],
    ["an object's text message", { message: "from object" }, "from object"],
    ["an object without a text message", { message: 5, ...custom }, "custom text"],
    ["an object that cannot be turned into text", Object.create(null) as object, ""],
    ["nothing", undefined, ""],
    ["null", null, ""],
    ["a number", 7, ""],
    ["a truth value", true, ""],
  ])("%s", (_name, error, text) => {
    expect(errorToText(error)).toBe(text);
  });
});

describe("stripRequestPrefix", () => {
  it.each<[string, string]>([
    ["GET /me failed: boom", "boom"],
    ["DELETE /x/y?z=1 failed:boom", "boom"],
    ["GET /a failed: POST /b failed: boom", "boom"],
    ["GET /a failed: DELETE /b failed: boom", "boom"],
    ["POST /a failed: GET /b failed: boom", "GET /b failed: boom"],
    ["GET /a failed: GET /b failed: boom", "GET /b failed: boom"],
    [" GET /me failed: boom", "GET /me failed: boom"],
    ["GET me failed: boom", "GET me failed: boom"],
    ["GET / failed: boom", "GET / failed: boom"],
    ["GETTING /me failed: boom", "GETTING /me failed: boom"],
    ["  plain  ", "plain"],
  ])("%j -> %j", (text, expected) => {
    expect(stripRequestPrefix(text)).toBe(expected);
  });
});
