// A run of message lines drawn as one block.
import { memo } from "react";

import type { ChatMessage } from "./messages";
import { type LineLabels, MessageLine } from "./MessageLine";

interface LineBlockProps {
  lines: readonly ChatMessage[];
  // Its size while out of view and not yet drawn, when the class's is too small.
  estimatedHeight: number | undefined;
  keys: readonly string[];
  labels: LineLabels;
  myName: string;
  buddyName: string;
  imageUrls: ReadonlyMap<string, string>;
  today: number;
}

const sameItems = (a: readonly unknown[], b: readonly unknown[]) =>
  a.length === b.length && a.every((item, index) => item === b[index]);

// A run of lines laid out (and skipped while out of view) as one. Its slices are new arrays at
// every drawing of the conversation, so they are compared item by item: a block is drawn again
// only when one of its own lines changed.
export const LineBlock = memo(
  function LineBlock({ lines, keys, estimatedHeight, ...shared }: LineBlockProps) {
    const size = estimatedHeight
      ? { containIntrinsicSize: `auto ${estimatedHeight}px` }
      : undefined;
    return (
      <div className="chat-block" style={size}>
        {lines.map((line, index) => (
          <MessageLine key={keys[index]} line={line} {...shared} />
        ))}
      </div>
    );
  },
  (before, after) =>
    sameItems(before.lines, after.lines) &&
    sameItems(before.keys, after.keys) &&
    before.estimatedHeight === after.estimatedHeight &&
    before.labels === after.labels &&
    before.myName === after.myName &&
    before.buddyName === after.buddyName &&
    before.imageUrls === after.imageUrls &&
    before.today === after.today,
);
