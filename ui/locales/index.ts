export { EN_TRANSLATIONS, type TranslationTable } from "./en";
export { DA_TRANSLATIONS } from "./da";
