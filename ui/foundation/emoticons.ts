// Typed emoticons to emoji, leaving links and e-mail addresses as they are.
import { findProtectedRuns } from "./protectedRuns";

export interface EmoticonRule {
  pattern: string;
  emoji: string;
  regex: RegExp;
}

const rule = (pattern: string, emoji: string, regex: RegExp): EmoticonRule => ({
  pattern,
  emoji,
  regex,
});

// The emoji picker shows the rules' emoji in this order.
export const EMOTICON_RULES: readonly EmoticonRule[] = [
  rule("<3", "\u2764\uFE0F", /<3/g),
  rule(":)", "\u{1F600}", /:-?\)/g),
  rule(";)", "\u{1F609}", /;-?\)/g),
  rule(":D", "\u{1F604}", /:-?D/gi),
  rule(":P", "\u{1F61B}", /:-?P/gi),
  rule(":O", "\u{1F62E}", /:-?O/gi),
  rule(":|", "\u{1F610}", /:-?\|/g),
  rule(":S", "\u{1F635}\u200D\u{1F4AB}", /:-?S/gi),
  rule(":/", "\u{1F615}", /:-?\//g),
  rule(":\\", "\u{1FAE4}", /:-?\\/g),
  rule(":'(", "\u{1F622}", /:'\(/g),
  rule(":(", "\u{1F641}", /:-?\(/g),
  rule(":*", "\u{1F618}", /:-?\*/g),
  rule("(y)", "\u{1F44D}", /\(y\)/g),
  rule("O:)", "\u{1F607}", /O:-?\)/g),
  rule("3:)", "\u{1F608}", /3:-?\)/g),
  rule(":'D", "\u{1F602}", /:'D/gi),
  rule("x_x", "\u{1F635}", /x_x/gi),
  rule("X_X", "\u{1F480}", /X_X/g),
  rule("o_o", "\u{1F440}", /o_o/gi),
  rule("B)", "\u{1F60E}", /B-?\)/g),
  rule(">:(", "\u{1F620}", />:-?\(/g),
  rule("*-*", "\u{1F929}", /\*-?\*/g),
];

// List positions (from 1) in the order the rules are applied: a rule whose text holds another
// rule's text goes first, and the capitals-only "X_X" before the any-case "x_x".
const APPLICATION_ORDER = [
  1, 15, 16, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 22, 12, 13, 14, 17, 19, 18, 20, 21, 23,
];

export const EMOTICON_RULES_IN_APPLICATION_ORDER: readonly EmoticonRule[] = APPLICATION_ORDER.map(
  (position) => {
    const found = EMOTICON_RULES[position - 1];
    if (!found) throw new Error(`no emoticon rule ${position}`);
    return found;
  },
);

// Every rule's text holds one of these: a stretch without them has no emoticon, and skips the
// 23 replacements (a conversation draws hundreds of lines at once).
export const EMOTICON_MARKS = /[:;<()_*]/;

// Applies every rule to one stretch of text, without protecting anything.
export function replaceEmoticons(segment: string): string {
  if (!EMOTICON_MARKS.test(segment)) return segment;
  let text = segment;
  for (const { regex, emoji } of EMOTICON_RULES_IN_APPLICATION_ORDER) {
    text = text.replace(regex, () => emoji);
  }
  return text;
}

export function applyEmoticons(text: string): string {
  let result = "";
  let from = 0;
  for (const { start, end } of findProtectedRuns(text)) {
    result += replaceEmoticons(text.slice(from, start)) + text.slice(start, end);
    from = end;
  }
  return result + replaceEmoticons(text.slice(from));
}
