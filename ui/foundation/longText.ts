// Texts too long to lay out in one piece. The web view lays out a text in time that grows with
// its length, the more so for words longer than a line (a million Latin letters: 0.5 to 3.5 s,
// Arabic ones 20 s, with the page answering nothing), and it cannot skip the part of one text
// that is out of view. The service takes messages of at most LONG_TEXT_LENGTH characters; a
// longer text, which only a misbehaving service sends, is drawn in parts of at most
// TEXT_PART_LENGTH characters, each a block that is skipped while out of view. Every text of the
// service's own sizes is drawn whole.
import { joinedText, sliceStretches, type TextStretch } from "./stretches";

export const LONG_TEXT_LENGTH = 20_000;
export const TEXT_PART_LENGTH = 10_000;

export const isLongText = (text: string): boolean => text.length > LONG_TEXT_LENGTH;

// A part ends after a line break near its end, if there is one (the lines then look as they
// would in one piece), else after a blank or tab; otherwise before a character, never inside one
// that is made of several code units (a surrogate pair, an emoji sequence, a letter with its
// marks). Only a few units around the end are looked at.
const SPACE_WINDOW = 256;
const CHARACTER_WINDOW = 32;
let characters: Intl.Segmenter | undefined;

const isLineBreak = (code: number) => code === 10;
const isBlank = (code: number) => code === 32 || code === 9 || code === 13;

function isInsideSurrogatePair(text: string, at: number): boolean {
  const low = text.charCodeAt(at);
  const high = text.charCodeAt(at - 1);
  return low >= 0xdc00 && low <= 0xdfff && high >= 0xd800 && high <= 0xdbff;
}

function endAfter(text: string, at: number, start: number, fits: (code: number) => boolean) {
  for (let end = at; end > Math.max(start + 1, at - SPACE_WINDOW); end -= 1) {
    if (fits(text.charCodeAt(end - 1))) return end;
  }
  return undefined;
}

function partEnd(text: string, at: number, start: number): number {
  const afterSpace = endAfter(text, at, start, isLineBreak) ?? endAfter(text, at, start, isBlank);
  if (afterSpace !== undefined) return afterSpace;
  const from = Math.max(start + 1, at - CHARACTER_WINDOW);
  characters ??= new Intl.Segmenter(undefined, { granularity: "grapheme" });
  let end = -1;
  for (const { index } of characters.segment(text.slice(from, at + CHARACTER_WINDOW))) {
    if (from + index > at) break;
    if (index > 0) end = from + index;
  }
  if (end > start) return end;
  return isInsideSurrogatePair(text, at) ? at - 1 : at;
}

function partEnds(text: string): number[] {
  const ends: number[] = [];
  let start = 0;
  while (text.length - start > TEXT_PART_LENGTH) {
    start = partEnd(text, start + TEXT_PART_LENGTH, start);
    ends.push(start);
  }
  ends.push(text.length);
  return ends;
}

// The stretches cut into parts; a stretch across the end of a part (a link, say) is cut in two.
export function cutIntoParts<T extends TextStretch>(stretches: readonly T[]): T[][] {
  return sliceStretches(stretches, partEnds(joinedText(stretches)));
}
