// How the conversation's lines are grouped into blocks, each laid out (and skipped while out of
// view) as one.
import { LINES_PER_BLOCK } from "./chatStyles";
import type { ChatMessage } from "./messages";

// The text that one block holds at most, unless one line alone holds more: a block in view is
// laid out whole, and lines of long words take the web view about 3 ms per 1,000 characters.
export const BLOCK_TEXT_LENGTH = 20_000;

export interface LineBlockRange {
  start: number;
  end: number;
  // Characters of text in its lines.
  textLength: number;
}

// Up to LINES_PER_BLOCK lines a block, and no more than BLOCK_TEXT_LENGTH characters of text.
// A block's start depends only on the lines before it, so a new last line changes the last block
// alone.
export function lineBlocks(lines: readonly ChatMessage[]): LineBlockRange[] {
  const blocks: LineBlockRange[] = [];
  let start = 0;
  let textLength = 0;
  lines.forEach(({ body }, index) => {
    const full = index - start === LINES_PER_BLOCK || textLength + body.length > BLOCK_TEXT_LENGTH;
    if (index > start && full) {
      blocks.push({ start, end: index, textLength });
      start = index;
      textLength = 0;
    }
    textLength += body.length;
  });
  if (lines.length > start) blocks.push({ start, end: lines.length, textLength });
  return blocks;
}

// What a block out of view counts as until it is drawn, when its lines hold more text than
// one-line messages: 46 px a line and half a pixel a character (a chat window's width), so that
// the scroll to the bottom aims near the real end. Otherwise the class's own size holds.
const ONE_LINE_TEXT = 44;

export function estimatedBlockHeight(block: LineBlockRange): number | undefined {
  const lines = block.end - block.start;
  if (block.textLength <= lines * ONE_LINE_TEXT) return undefined;
  return lines * 46 + 6 + Math.round(block.textLength / 2);
}
