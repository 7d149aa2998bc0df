import { describe, expect, it } from "vitest";

import * as foundation from "../foundation";
import { importSharedEntryLazily } from "../foundation";
import * as service from "../service";
import * as shared from ".";

const EXPORTS = [
  "APP_NAME",
  "EMOTICON_RULES",
  "HTTP_BASE",
  "LAST_EMAIL_KEY",
  "SUPPORTED_LANGUAGES",
  "TOP100_POPULAR_EMOJIS",
  "URL_PATTERN",
  "WS_URL",
  "acceptBuddy",
  "applyEmoticons",
  "clearToken",
  "declineBuddy",
  "deviceIcon",
  "dot",
  "fetchUserAvatar",
  "getAllPresence",
  "getMe",
  "getMessageHistory",
  "getNotificationPermission",
  "getPlatform",
  "getPushStatus",
  "getToken",
  "getUnreadCounts",
  "i18n",
  "initI18n",
  "initializePushNotifications",
  "isPushSubscribedOnServer",
  "isPushSupported",
  "isTokenExpired",
  "listBuddies",
  "listDefaultAvatars",
  "listPending",
  "login",
  "markAsRead",
  "normalizeLanguage",
  "normalizeUrl",
  "presenceColor",
  "presenceRank",
  "registerInviteOnly",
  "requestBuddy",
  "requestNotificationPermission",
  "resubscribeToPush",
  "sendLocalPushTestNotification",
  "sendMessage",
  "setDefaultAvatar",
  "setPlatformAdapter",
  "setToken",
  "splitLinkToken",
  "subscribeToPush",
  "toUserErrorMessage",
  "unsubscribeFromPush",
  "updateMe",
  "uploadAttachment",
  "uploadMyAvatar",
];

describe("the shared library entry", () => {
  it("exports exactly its 54 names", () => {
    expect(EXPORTS).toHaveLength(54);
    expect(Object.keys(shared).sort()).toEqual([...EXPORTS].sort());
  });

  it("hands out the main script's own instances", () => {
    expect(shared.i18n).toBe(foundation.i18n);
    expect(shared.setPlatformAdapter).toBe(foundation.setPlatformAdapter);
    expect(shared.getToken).toBe(service.getToken);
  });

  // Named by the test setup as the main script names it.
  it("is what the foundation's lazy import loads, once for every caller", async () => {
    const [first, second] = await Promise.all([
      importSharedEntryLazily(),
      importSharedEntryLazily(),
    ]);
    expect(first).toBe(second);
    expect(first.APP_NAME).toBe("Nuvik");
  });
});
