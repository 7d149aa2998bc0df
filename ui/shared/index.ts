// The shared library's public entry, loaded on demand as a chunk of its own. It hands out the very
// functions and values that the main script uses: one translation instance and one adapter slot
// per page.
export { APP_NAME, LAST_EMAIL_KEY } from "../foundation/constants";
export { EMOTICON_RULES, applyEmoticons } from "../foundation/emoticons";
export { SUPPORTED_LANGUAGES, i18n, initI18n, normalizeLanguage } from "../foundation/i18n";
export { URL_PATTERN, normalizeUrl, splitLinkToken } from "../foundation/links";
export { getPlatform, setPlatformAdapter } from "../foundation/platformAdapter";
export { TOP100_POPULAR_EMOJIS } from "../foundation/popularEmojis";
export { deviceIcon, dot, presenceColor, presenceRank } from "../foundation/presence";
