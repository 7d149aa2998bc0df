// One message line: sender, time and body (or a nudge notice).
import { memo } from "react";

import { isolate, IsolatedText, useTranslator } from "../foundation";
import { attachmentId } from "./attachments";
import { AttachmentBlock } from "./AttachmentBlock";
import { styles } from "./chatStyles";
import { MessageText } from "./LinkifiedText";
import { type ChatMessage, DIVIDER_ID_PREFIX } from "./messages";
import { formatFullTimestamp, formatMessageTime } from "./time";

// The words of a line, looked up once for the whole conversation.
export interface LineLabels {
  says: string;
  you: string;
  buddy: string;
}

interface MessageLineProps {
  line: ChatMessage;
  labels: LineLabels;
  myName: string;
  buddyName: string;
  imageUrls: ReadonlyMap<string, string>;
  // Start of the day the list is drawn on: lines of earlier days show their date.
  today: number;
}

function Divider({ line }: { line: ChatMessage }) {
  const t = useTranslator();
  const system = line.system;
  let label: string;
  if (system?.kind === "historyDivider") {
    label = system.dayKey
      ? t("chat.earlierChatWithDay", { day: system.dayKey })
      : t("chat.earlierChat");
  } else {
    label = line.body || t("chat.earlierChat");
  }
  return (
    <div style={styles.divider} title={formatFullTimestamp(line.ts)} data-line="divider">
      <div style={styles.dividerRule} />
      <span style={styles.dividerLabel}>{label}</span>
      <div style={styles.dividerRule} />
    </div>
  );
}

const drawMessageText = (text: string) => <MessageText text={text} />;

function SystemLine({ line }: { line: ChatMessage }) {
  const t = useTranslator();
  const system = line.system;
  let text = line.body;
  if (system?.kind === "nudgeIn") text = t("chat.nudgeIn", { name: isolate(system.name) });
  if (system?.kind === "nudgeOut") text = t("chat.nudgeOut", { name: isolate(system.name) });
  return (
    <div style={styles.systemLine} title={formatFullTimestamp(line.ts)} data-line="system">
      <IsolatedText text={text} draw={drawMessageText} />
    </div>
  );
}

// Drawn again only when its own props change, not for every line added to the conversation.
export const MessageLine = memo(function MessageLine({
  line,
  labels,
  myName,
  buddyName,
  imageUrls,
  today,
}: MessageLineProps) {
  if (line.from === "system") {
    return line.id.startsWith(DIVIDER_ID_PREFIX) ? (
      <Divider line={line} />
    ) : (
      <SystemLine line={line} />
    );
  }
  const mine = line.from === "me";
  const sender = mine ? myName || labels.you : buddyName || labels.buddy;
  const fullTime = formatFullTimestamp(line.ts);
  const attachments = (line.attachments ?? []).filter((item) => attachmentId(item) !== "");
  // The head keeps the window's direction whatever the name's or the text's; the body follows
  // its own text.
  return (
    <div className={mine ? "chat-line mine" : "chat-line"} data-line={line.from}>
      <div className="chat-line-head">
        <span>
          <bdi>{sender}</bdi> {labels.says}
        </span>
        <span className="chat-line-time" title={fullTime}>
          {formatMessageTime(line.ts, today)}
        </span>
      </div>
      {line.body !== "" && (
        <div className="chat-line-body" dir="auto" title={fullTime} data-testid="message-body">
          <MessageText text={line.body} />
        </div>
      )}
      {attachments.length > 0 && (
        <div style={styles.attachments}>
          {attachments.map((attachment, index) => (
            <AttachmentBlock
              key={`${attachmentId(attachment)}:${index}`}
              attachment={attachment}
              imageUrl={imageUrls.get(attachmentId(attachment))}
            />
          ))}
        </div>
      )}
    </div>
  );
});
