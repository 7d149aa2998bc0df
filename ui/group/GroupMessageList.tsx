// The lines of a group chat: messages as plain text, and who joined or left.
import { Fragment, memo, useRef } from "react";

import {
  IsolatedText,
  type TextStretch,
  useScrollToBottom,
  useTranslator,
  WrappedText,
} from "../foundation";
import { type GroupMessage, lineKeys, participantLineText } from "./groupMessages";
import {
  listStyle,
  messageBodyStyle,
  messageHeadStyle,
  messageStyle,
  noMessagesStyle,
  participantLineStyle,
} from "./groupStyles";
import { formatShortTime, textOr } from "./groupText";

const drawText = ({ text }: TextStretch, key: number) => <Fragment key={key}>{text}</Fragment>;

// Drawn again only when the line itself changes, not for every line added to the list.
const GroupLine = memo(function GroupLine({ line }: { line: GroupMessage }) {
  if (line.system) {
    return (
      <div style={participantLineStyle} data-line="participant">
        <IsolatedText text={participantLineText(line.system)} />
      </div>
    );
  }
  return (
    <div style={messageStyle} data-line="message" data-msg-id={line.id}>
      <div style={messageHeadStyle}>
        <strong>
          <bdi>{line.fromName}</bdi>
        </strong>
        {` \u00b7 ${formatShortTime(line.ts)}`}
      </div>
      <div style={messageBodyStyle} dir="auto">
        <WrappedText text={line.body} stretches={[{ text: line.body }]} draw={drawText} />
      </div>
    </div>
  );
});

export function GroupMessageList({ lines }: { lines: readonly GroupMessage[] }) {
  const t = useTranslator();
  const box = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  useScrollToBottom(box, content, lines);
  const keys = lineKeys(lines);
  return (
    <div ref={box} style={listStyle} data-part="lines">
      <div ref={content}>
        {lines.length === 0 ? (
          <div style={noMessagesStyle}>{textOr(t, "chat.noMessages", "No messages yet")}</div>
        ) : (
          lines.map((line, at) => <GroupLine key={keys[at]} line={line} />)
        )}
      </div>
    </div>
  );
}
