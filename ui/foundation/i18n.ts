// The page's translation instance and the facilities views use to look up texts.
import i18next, { type i18n as TranslationInstance, type Resource } from "i18next";
import { type FunctionComponent, type ReactNode, useCallback } from "react";
import { I18nextProvider, initReactI18next, useTranslation } from "react-i18next";

import { DA_TRANSLATIONS, EN_TRANSLATIONS } from "../locales";

export type { TranslationInstance };

export const SUPPORTED_LANGUAGES = ["en", "da"] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

export const LANGUAGE_STORAGE_KEY = "im_lang";

// Placeholder values by name, and the text to give when no table has the key.
export type TranslateValues = { defaultValue?: string } & Record<string, unknown>;
export type Translate = (key: string, values?: TranslateValues) => string;

export interface TranslationOptions {
  resources: Resource;
  lng: Language;
  fallbackLng: Language;
}

// One instance per page; every import of this module on the page shares it.
export const i18n: TranslationInstance = i18next.createInstance();

export const translationBindingPlugin = initReactI18next;

export const TranslationProvider: FunctionComponent<{
  i18n: TranslationInstance;
  children?: ReactNode;
}> = I18nextProvider;

export function normalizeLanguage(code?: unknown): Language {
  const text = code === undefined || code === null ? "" : String(code);
  return text.toLowerCase().startsWith("da") ? "da" : "en";
}

// A key without text gives the caller's default or "", never the key.
const textOrDefault = (options?: TranslateValues): string => options?.defaultValue ?? "";

export function initTranslationInstance(
  instance: TranslationInstance,
  options: TranslationOptions,
): TranslationInstance {
  // The tables are in memory, so init finishes before it returns.
  void instance.init({
    ...options,
    initAsync: false,
    interpolation: { escapeValue: false },
    parseMissingKeyHandler: (_key: string, defaultValue?: string) => defaultValue ?? "",
    returnedObjectHandler: (_key: string, _value: unknown, lookup?: TranslateValues) =>
      textOrDefault(lookup),
  });
  return instance;
}

function storedLanguage(): string {
  try {
    return localStorage.getItem(LANGUAGE_STORAGE_KEY) ?? "";
  } catch {
    return "";
  }
}

export function initI18n(language?: string): TranslationInstance {
  const stored = storedLanguage();
  const start = normalizeLanguage(language || stored || navigator.language || "en");
  if (i18n.isInitialized) {
    setActiveLanguage(start);
    return i18n;
  }
  i18n.use(translationBindingPlugin);
  return initTranslationInstance(i18n, {
    resources: {
      en: { translation: EN_TRANSLATIONS },
      da: { translation: DA_TRANSLATIONS },
    },
    lng: start,
    fallbackLng: "en",
  });
}

const asText = (result: unknown): string => (typeof result === "string" ? result : "");

export const translate: Translate = (key, values) => asText(i18n.t(key, values ?? {}));

// Switches at once: the tables are in memory.
export function setActiveLanguage(language: Language): void {
  void i18n.changeLanguage(language);
}

export function activeLanguage(): Language {
  return normalizeLanguage(i18n.language);
}

export function useTranslator(): Translate {
  const { t } = useTranslation();
  return useCallback<Translate>((key, values) => asText(t(key, values ?? {})), [t]);
}
