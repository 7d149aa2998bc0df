import type { CSSProperties, ReactNode } from "react";

import { cutIntoParts, isLongText, TEXT_PART_LENGTH, type TextStretch } from "./longText";

// A part is laid out only when it comes near the view; until then it takes the height of its
// characters at about half a pixel each (a chat window's width), or the height it had when last
// drawn.
const PART_STYLE: CSSProperties = {
  display: "block",
  contentVisibility: "auto",
  containIntrinsicSize: `auto ${TEXT_PART_LENGTH / 2}px`,
};

interface TextInPartsProps<T extends TextStretch> {
  // The text as it came, which decides whether it is drawn in parts.
  text: string;
  stretches: readonly T[];
  draw: (stretch: T, key: number) => ReactNode;
}

// A text's stretches drawn whole, or in parts when the text is too long to lay out whole.
export function TextInParts<T extends TextStretch>({ text, stretches, draw }: TextInPartsProps<T>) {
  if (!isLongText(text)) return <>{stretches.map((stretch, key) => draw(stretch, key))}</>;
  return (
    <>
      {cutIntoParts(stretches).map((part, index) => (
        <span key={index} style={PART_STYLE} data-text-part="">
          {part.map((stretch, key) => draw(stretch, key))}
        </span>
      ))}
    </>
  );
}
