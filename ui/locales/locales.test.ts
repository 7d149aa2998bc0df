import { describe, expect, it } from "vitest";

import { DA_TRANSLATIONS, EN_TRANSLATIONS } from ".";

type Tree = { readonly [key: string]: string | Tree };

// Every key with its text, in table order.
function entries(tree: Tree, prefix = ""): [string, string][] {
  return Object.entries(tree).flatMap(([name, value]) =>
    typeof value === "string"
      ? [[`${prefix}${name}`, value] as [string, string]]
      : entries(value, `${prefix}${name}.`),
  );
}

const tables = { en: EN_TRANSLATIONS, da: DA_TRANSLATIONS };
const en = new Map(entries(EN_TRANSLATIONS));
const da = new Map(entries(DA_TRANSLATIONS));
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]);

describe("the text tables", () => {
  it.each(Object.entries(tables))("%s has the 12 groups in order", (_language, table) => {
    expect(Object.keys(table)).toEqual([
      "common",
      "header",
      "buddies",
      "addBuddy",
      "pending",
      "actions",
      "groupChat",
      "chat",
      "settings",
      "auth",
      "errors",
      "reauth",
    ]);
  });

  it("have the same 117 keys in the same order, each with a text", () => {
    expect(en.size).toBe(117);
    expect([...da.keys()]).toEqual([...en.keys()]);
    expect([...en.values(), ...da.values()].every((text) => text.length > 0)).toBe(true);
  });

  it("use the same placeholders in both languages", () => {
    for (const [key, text] of en) {
      expect([key, placeholders(da.get(key) ?? "")]).toEqual([key, placeholders(text)]);
    }
  });

  it.each([
    ["common.accept", "Accept", "Acceptér"],
    ["header.logout", "Logout", "Log ud"],
    ["buddies.searchPlaceholder", "Search buddies\u2026", "Søg i buddies\u2026"],
    ["buddies.status.busy", "Busy", "Optaget"],
    [
      "addBuddy.hint",
      "Enter their IM ID (format: {{format}})",
      "Indtast deres IM ID (format: {{format}})",
    ],
    ["pending.none", "No pending requests.", "Ingen afventende anmodninger."],
    ["actions.openChat", "open chat", "åbne chat"],
    ["groupChat.infoLabel", "Group chat:", "Gruppechat:"],
    ["chat.typeMessage", "Type a message...", "Skriv en besked..."],
    ["chat.typePlaceholder", "Type a message\u2026", "Skriv en besked\u2026"],
    ["chat.typing", "{{name}} is typing\u2026", "{{name}} skriver\u2026"],
    ["chat.isTyping", "is typing...", "skriver..."],
    [
      "chat.bannerBuddyOffline",
      "{{name}} is offline. Sending is disabled (messages are not stored for later delivery).",
      "{{name}} er offline. Afsendelse er deaktiveret (beskeder gemmes ikke til senere levering).",
    ],
    [
      "settings.awayMessageHint",
      'This message will be shown when your status is "Away"',
      'Denne besked vises, når din status er "Væk"',
    ],
    [
      "settings.awayMessagePlaceholder",
      "Set a custom away message...",
      "Angiv en tilpasset fraværsbesked...",
    ],
    [
      "auth.pleaseFillAllFields",
      "Please fill all fields to register.",
      "Udfyld alle felter for at oprette en konto.",
    ],
    [
      "errors.noAccess",
      "You don\u2019t have access (log in again and try).",
      "Du har ikke adgang (log ind igen og prøv).",
    ],
    [
      "errors.networkAction",
      "Can\u2019t connect to the server to {{action}}. Check your network and try again.",
      "Kan ikke forbinde til serveren for at {{action}}. Tjek netværk og prøv igen.",
    ],
    ["reauth.loggingIn", "Logging in\u2026", "Logger ind\u2026"],
    ["reauth.reason", "Reason: {{reason}}", "Årsag: {{reason}}"],
  ])("%s reads %j and %j", (key, english, danish) => {
    expect([en.get(key), da.get(key)]).toEqual([english, danish]);
  });

  it("write the ellipsis and the apostrophe as single characters only where meant", () => {
    const texts = [...en.values(), ...da.values()];
    expect(texts.filter((text) => text.includes("\u2026"))).toHaveLength(14);
    expect(texts.filter((text) => text.includes("..."))).toHaveLength(6);
    expect(texts.filter((text) => text.includes("\u2019"))).toHaveLength(3);
    expect(texts.some((text) => text.includes("'"))).toBe(false);
  });
});
