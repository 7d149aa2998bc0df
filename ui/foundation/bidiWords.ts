// Words that hold right-to-left letters or direction controls. This web view wraps a word without
// a break that mixes such characters with others in time that grows with the cube of its length
// (10,000 characters: 6 to 40 s, with the page answering nothing). A word of them longer than
// BIDI_WORD_LENGTH is therefore drawn with a break allowed between any two characters
// ("line-break: anywhere"), which the web view wraps in linear time; a word without breaks wraps
// as it did before, wherever the line is full. Shorter words take a few milliseconds at most, and
// text without such characters is drawn as it is.
import { joinedText, sliceStretches, type TextStretch } from "./stretches";

export const BIDI_WORD_LENGTH = 256;

// Hebrew to Arabic Extended-A, the Hebrew and Arabic presentation forms, the right-to-left
// blocks beyond the first plane, and the direction marks, embeddings, overrides and isolates.
const RIGHT_TO_LEFT =
  /[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufefc\u{10800}-\u{10fff}\u{1e800}-\u{1efff}\p{Bidi_Control}]/u;
const WORD_BREAK = /[ \t\n\r]+/g;

export interface TextPiece<T extends TextStretch> {
  stretches: T[];
  breakAnywhere: boolean;
}

export function markBidiWords<T extends TextStretch>(stretches: readonly T[]): TextPiece<T>[] {
  const text = joinedText(stretches);
  if (!RIGHT_TO_LEFT.test(text)) return [{ stretches: [...stretches], breakAnywhere: false }];
  const ends: number[] = [];
  const marked: boolean[] = [];
  let plainFrom = 0;
  let start = 0;
  const word = (end: number) => {
    if (end - start <= BIDI_WORD_LENGTH || !RIGHT_TO_LEFT.test(text.slice(start, end))) return;
    if (start > plainFrom) {
      ends.push(start);
      marked.push(false);
    }
    ends.push(end);
    marked.push(true);
    plainFrom = end;
  };
  for (const space of text.matchAll(WORD_BREAK)) {
    word(space.index);
    start = space.index + space[0].length;
  }
  word(text.length);
  if (text.length > plainFrom) {
    ends.push(text.length);
    marked.push(false);
  }
  return sliceStretches(stretches, ends).map((piece, index) => ({
    stretches: piece,
    breakAnywhere: marked[index] === true,
  }));
}
