// The family that every font stack of the pages starts with (assets/fonts.css): the system's
// colour emoji font for the code points that are emoji by default, so that an emoticon or a
// presence mark is drawn in colour even where the text font has a black-and-white glyph of it.
// It serves nothing else: ordinary text keeps the text font named after it. Every font-family of
// the pages is one of these stacks or "inherit".
export const EMOJI_FAMILY = '"Nuvik Emoji"';

export function withEmojiFont(stack: string): string {
  return `${EMOJI_FAMILY}, ${stack}`;
}
