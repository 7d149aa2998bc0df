import { act, cleanup, render, screen } from "@testing-library/react";
import i18next from "i18next";
import { afterEach, describe, expect, it, vi } from "vitest";

// Each case gets the page's modules anew, as a freshly loaded page would.
async function freshPage() {
  vi.resetModules();
  return import("./i18n");
}

function browserLanguage(language: string) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(language);
}

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe("normalizeLanguage", () => {
  it.each([
    ["da", "da"],
    ["da-DK", "da"],
    ["DA", "da"],
    ["dansk", "da"],
    ["en-US", "en"],
    ["de", "en"],
    ["sv-SE", "en"],
    ["", "en"],
    [undefined, "en"],
    [null, "en"],
  ])("%j gives %s", async (code, expected) => {
    const { normalizeLanguage } = await freshPage();
    expect(normalizeLanguage(code)).toBe(expected);
  });
});

describe("initI18n", () => {
  it.each([
    { argument: "da", stored: "en", browser: "en-US", expected: "da" },
    { argument: undefined, stored: "da", browser: "en-US", expected: "da" },
    { argument: "", stored: "", browser: "da-DK", expected: "da" },
    { argument: undefined, stored: "", browser: "sv-SE", expected: "en" },
    { argument: undefined, stored: "xx", browser: "da-DK", expected: "en" },
    { argument: undefined, stored: "", browser: "", expected: "en" },
  ])(
    "argument $argument, stored $stored, browser $browser: starts in $expected",
    async ({ argument, stored, browser, expected }) => {
      localStorage.setItem("im_lang", stored);
      browserLanguage(browser);
      const { initI18n, activeLanguage } = await freshPage();
      initI18n(argument);
      expect(activeLanguage()).toBe(expected);
    },
  );

  it("lets the browser language decide when local storage cannot be read", async () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    browserLanguage("da-DK");
    const { initI18n, activeLanguage } = await freshPage();
    expect(() => initI18n()).not.toThrow();
    expect(activeLanguage()).toBe("da");
  });

  it("has the texts ready as soon as it returns", async () => {
    browserLanguage("da-DK");
    const { initI18n, translate, i18n } = await freshPage();
    expect(initI18n()).toBe(i18n);
    expect(i18n.isInitialized).toBe(true);
    expect(translate("common.close")).toBe("Luk");
  });

  it("only switches the language of an instance that is initialised already", async () => {
    browserLanguage("en-US");
    const { initI18n, translate, i18n } = await freshPage();
    initI18n();
    const init = vi.spyOn(i18n, "init");
    expect(initI18n("da")).toBe(i18n);
    expect(init).not.toHaveBeenCalled();
    expect(translate("common.close")).toBe("Luk");
  });
});

describe("translate", () => {
  it.each(["en", "da"] as const)("follows setActiveLanguage at once (%s)", async (language) => {
    const { initI18n, setActiveLanguage, activeLanguage, translate } = await freshPage();
    initI18n(language === "en" ? "da" : "en");
    setActiveLanguage(language);
    expect(activeLanguage()).toBe(language);
    expect(translate("buddies.status.away")).toBe(language === "en" ? "Away" : "Væk");
  });

  it.each([
    {
      name: "puts a placeholder's value in",
      key: "chat.typing",
      values: { name: "Ann" },
      en: "Ann is typing\u2026",
      da: "Ann skriver\u2026",
    },
    {
      name: "gives the default of an unknown key",
      key: "buddies.status.invisible",
      values: { defaultValue: "invisible" },
      en: "invisible",
      da: "invisible",
    },
    {
      name: "gives an empty text for a key without text",
      key: "chat.insertEmoticon",
      values: undefined,
      en: "",
      da: "",
    },
    {
      name: "gives an empty text, not the key, for another key without text",
      key: "actions.openGroupChat",
      values: undefined,
      en: "",
      da: "",
    },
    {
      name: "gives the default, not an object, for a group",
      key: "buddies.status",
      values: { defaultValue: "x" },
      en: "x",
      da: "x",
    },
    {
      name: "inserts a value holding a placeholder unchanged",
      key: "chat.buddyIsState",
      values: { name: "{{state}}", state: "away" },
      en: "{{state}} is away",
      da: "{{state}} er away",
    },
    {
      name: "does not resolve a nested lookup inside a value",
      key: "chat.nudgeIn",
      values: { name: "$t(chat.you)" },
      en: "$t(chat.you) nudged you",
      da: "$t(chat.you) vinkede til dig",
    },
    {
      name: "does not escape a value",
      key: "reauth.reason",
      values: { reason: "<b>token</b> & 'x'" },
      en: "Reason: <b>token</b> & 'x'",
      da: "Årsag: <b>token</b> & 'x'",
    },
  ])("$name", async ({ key, values, en, da }) => {
    const { initI18n, setActiveLanguage, translate } = await freshPage();
    initI18n("en");
    expect(translate(key, values)).toBe(en);
    setActiveLanguage("da");
    expect(translate(key, values)).toBe(da);
  });

  it("falls back to the English text when the active table lacks the key", async () => {
    const { initTranslationInstance } = await freshPage();
    const instance = initTranslationInstance(i18next.createInstance(), {
      resources: { en: { translation: { only: "English" } }, da: { translation: {} } },
      lng: "da",
      fallbackLng: "en",
    });
    expect(instance.t("only")).toBe("English");
  });
});

describe("useTranslator", () => {
  it("re-renders a view with the new texts after setActiveLanguage", async () => {
    const { initI18n, setActiveLanguage, useTranslator, TranslationProvider, i18n } =
      await freshPage();
    initI18n("en");
    function Title() {
      const t = useTranslator();
      return <h1>{t("settings.title")}</h1>;
    }
    render(
      <TranslationProvider i18n={i18n}>
        <Title />
      </TranslationProvider>,
    );
    expect(screen.getByRole("heading").textContent).toBe("Settings");
    act(() => setActiveLanguage("da"));
    expect(screen.getByRole("heading").textContent).toBe("Indstillinger");
  });
});
