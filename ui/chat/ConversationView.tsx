// The conversation: its lines, drawn in blocks that are skipped while out of view.
import { useMemo, useRef } from "react";

import { useScrollToBottom, useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { LineBlock } from "./LineBlock";
import { estimatedBlockHeight, lineBlocks } from "./lineBlocks";
import type { ChatMessage } from "./messages";
import type { LineLabels } from "./MessageLine";
import { startOfTodayMs } from "./time";

// Kept unread messages may share an id, so a key counts the id's earlier lines too.
function lineKeys(lines: readonly ChatMessage[]): string[] {
  const seen = new Map<string, number>();
  return lines.map(({ id }) => {
    const count = seen.get(id) ?? 0;
    seen.set(id, count + 1);
    return `${count}:${id}`;
  });
}

interface ConversationViewProps {
  lines: readonly ChatMessage[];
  myName: string;
  buddyName: string;
  imageUrls: ReadonlyMap<string, string>;
}

export function ConversationView({ lines, myName, buddyName, imageUrls }: ConversationViewProps) {
  const t = useTranslator();
  const labels = useMemo<LineLabels>(
    () => ({ says: t("chat.says"), you: t("chat.you"), buddy: t("chat.buddyFallback") }),
    [t],
  );
  const box = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  useScrollToBottom(box, content, lines);
  const keys = lineKeys(lines);
  const today = startOfTodayMs();
  return (
    <div ref={box} style={styles.conversation} data-testid="conversation">
      <div ref={content}>
        {lineBlocks(lines).map((block) => (
          <LineBlock
            key={block.start}
            lines={lines.slice(block.start, block.end)}
            estimatedHeight={estimatedBlockHeight(block)}
            keys={keys.slice(block.start, block.end)}
            labels={labels}
            myName={myName}
            buddyName={buddyName}
            imageUrls={imageUrls}
            today={today}
          />
        ))}
      </div>
    </div>
  );
}
