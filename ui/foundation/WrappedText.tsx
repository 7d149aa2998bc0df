import { type CSSProperties, Fragment, type ReactNode } from "react";

import { markBidiWords } from "./bidiWords";
import { cutIntoParts, isLongText, TEXT_PART_LENGTH } from "./longText";
import type { TextStretch } from "./stretches";

// A part is laid out only when it comes near the view; until then it takes the height of its
// characters at about half a pixel each (a chat window's width), or the height it had when last
// drawn. A part is a block of its own, so it takes the bidi rule of the text it belongs to (each
// paragraph in the direction of its own text, say) as well as its direction.
const PART_STYLE: CSSProperties = {
  display: "block",
  contentVisibility: "auto",
  containIntrinsicSize: `auto ${TEXT_PART_LENGTH / 2}px`,
  unicodeBidi: "inherit",
};
const BREAK_ANYWHERE: CSSProperties = { lineBreak: "anywhere" };

type Draw<T> = (stretch: T, key: number) => ReactNode;

function drawWords<T extends TextStretch>(stretches: readonly T[], draw: Draw<T>): ReactNode {
  return markBidiWords(stretches).map(({ stretches: piece, breakAnywhere }, index) => {
    const drawn = piece.map((stretch, key) => draw(stretch, key));
    return breakAnywhere ? (
      <span key={index} style={BREAK_ANYWHERE}>
        {drawn}
      </span>
    ) : (
      <Fragment key={index}>{drawn}</Fragment>
    );
  });
}

interface WrappedTextProps<T extends TextStretch> {
  // The text as it came, which decides whether it is drawn in parts.
  text: string;
  stretches: readonly T[];
  draw: Draw<T>;
}

// A text of a line that wraps, as its stretches: drawn in parts when it is too long to lay out
// whole (longText.ts), and with the words that the web view is slow to wrap allowed to break
// anywhere (bidiWords.ts).
export function WrappedText<T extends TextStretch>({ text, stretches, draw }: WrappedTextProps<T>) {
  if (!isLongText(text)) return <>{drawWords(stretches, draw)}</>;
  return (
    <>
      {cutIntoParts(stretches).map((part, index) => (
        <span key={index} style={PART_STYLE} data-text-part="">
          {drawWords(part, draw)}
        </span>
      ))}
    </>
  );
}
