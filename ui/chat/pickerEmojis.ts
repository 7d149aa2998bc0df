// What the emoticon picker offers: the rules' emoji in the picker's order, then the popular ones.
import { EMOTICON_RULES, TOP100_POPULAR_EMOJIS } from "../foundation";

export function buildPickerEmojis(
  ruleEmoji: readonly string[] = EMOTICON_RULES.map((rule) => rule.emoji),
  popular: readonly string[] = TOP100_POPULAR_EMOJIS,
): string[] {
  return [...new Set([...ruleEmoji, ...popular])];
}
