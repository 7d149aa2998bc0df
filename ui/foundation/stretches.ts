// Stretches of drawn text: plain text, a link, ... whose texts, joined, are what a line shows.

export interface TextStretch {
  text: string;
}

export const joinedText = (stretches: readonly TextStretch[]): string =>
  stretches.map((stretch) => stretch.text).join("");

// The stretches cut at positions of their joined text (rising, the last one its length): one list
// for each piece, with a stretch that runs across a cut cut in two.
export function sliceStretches<T extends TextStretch>(
  stretches: readonly T[],
  ends: readonly number[],
): T[][] {
  const pieces: T[][] = [];
  let next = 0; // the first stretch not wholly taken
  let nextStart = 0;
  let pieceStart = 0;
  for (const end of ends) {
    const piece: T[] = [];
    while (next < stretches.length) {
      const stretch = stretches[next] as T;
      const stretchEnd = nextStart + stretch.text.length;
      const from = Math.max(pieceStart, nextStart);
      const to = Math.min(end, stretchEnd);
      if (from === nextStart && to === stretchEnd) piece.push(stretch);
      else if (to > from) {
        piece.push({ ...stretch, text: stretch.text.slice(from - nextStart, to - nextStart) });
      }
      if (stretchEnd > end) break;
      next += 1;
      nextStart = stretchEnd;
    }
    pieces.push(piece);
    pieceStart = end;
  }
  return pieces;
}
