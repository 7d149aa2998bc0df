// The conversation's lines and how each source of lines joins the list.
import type { CachedMessage } from "../foundation";
import type { Attachment } from "./attachments";
import { startOfTodayMs } from "./time";
import {
  asFlag,
  asList,
  asNumber,
  asObject,
  asText,
  type ChatRecvPayload,
  type HeardPayload,
  type HistoryLinePayload,
  readAttachments,
  type Unchecked,
} from "../contract";

export type ChatSystemInfo =
  { kind: "historyDivider"; dayKey?: string } | { kind: "nudgeIn" | "nudgeOut"; name: string };

export interface ChatMessage {
  id: string;
  from: "me" | "buddy" | "system";
  body: string;
  ts: number;
  attachments?: Attachment[];
  system?: ChatSystemInfo;
}

export const DIVIDER_ID_PREFIX = "sys:history:divider:";

const timeOf = (line: ChatMessage | undefined) => line?.ts || 0;

// Stable: equal times keep the order they stand in.
export function sortByTime(lines: readonly ChatMessage[]): ChatMessage[] {
  return [...lines].sort((a, b) => timeOf(a) - timeOf(b));
}

const isInTimeOrder = (lines: readonly ChatMessage[]) =>
  lines.every((line, index) => index === 0 || timeOf(lines[index - 1]) <= timeOf(line));

// The list with the line appended and sorted stably. A list in time order (the usual case) gets
// the line after every line of its time or earlier, without sorting it all again.
export function insertChatLine(lines: readonly ChatMessage[], line: ChatMessage): ChatMessage[] {
  if (!isInTimeOrder(lines)) return sortByTime([...lines, line]);
  let at = lines.length;
  while (at > 0 && timeOf(lines[at - 1]) > timeOf(line)) at -= 1;
  return [...lines.slice(0, at), line, ...lines.slice(at)];
}

const orNow = (ts: number, now: number) => (ts === 0 ? now : ts);

export const CACHED_ID_PREFIX = "cached:";

// A kept unread message carries only its time and text, so it stands for the same message as a
// buddy's line with that time and text and no attachments; the second of such a pair is not added.
function samePlainMessage(a: ChatMessage, b: ChatMessage): boolean {
  const [cached, other] = a.id.startsWith(CACHED_ID_PREFIX) ? [a, b] : [b, a];
  return (
    cached.id.startsWith(CACHED_ID_PREFIX) &&
    !other.id.startsWith(CACHED_ID_PREFIX) &&
    other.from === "buddy" &&
    (other.attachments ?? []).length === 0 &&
    other.ts === cached.ts &&
    other.body === cached.body
  );
}

const isShownAlready = (lines: readonly ChatMessage[], line: ChatMessage) =>
  lines.some((shown) => shown.id === line.id || samePlainMessage(shown, line));

// Unread messages kept by the main window: appended as they are, to be sorted by the next line.
export function appendCachedMessages(
  lines: readonly ChatMessage[],
  buddyUserId: number,
  messages: unknown,
  now: number,
): ChatMessage[] {
  const added = asList(messages)
    .map(asObject)
    .map((entry: Unchecked<CachedMessage>): ChatMessage => {
      const ts = asNumber(entry.ts);
      const body = asText(entry.body);
      return {
        id: `${CACHED_ID_PREFIX}${buddyUserId}:${ts}:${body.slice(0, 32)}`,
        from: "buddy",
        body,
        ts: orNow(ts, now),
      };
    })
    .filter((line) => line.body !== "" && !lines.some((shown) => samePlainMessage(shown, line)));
  return [...lines, ...added];
}

export interface HistoryContext {
  buddyUserId: number;
  buddyName: string;
  now: number;
}

function historyLine(
  record: Unchecked<HistoryLinePayload>,
  { buddyUserId, buddyName, now }: HistoryContext,
): ChatMessage {
  const ts = asNumber(record.ts);
  const id = asText(record.id) || `h:${buddyUserId}:${ts}`;
  const out = asText(record.dir) === "out";
  if (asText(record.messageType) === "nudge") {
    return {
      id,
      from: "system",
      body: "",
      ts: orNow(ts, now),
      system: { kind: out ? "nudgeOut" : "nudgeIn", name: buddyName || "Buddy" },
    };
  }
  return {
    id,
    from: out ? "me" : "buddy",
    body: asText(record.body),
    ts: orNow(ts, now),
    // As the history file kept them: only the line's view reads their fields.
    attachments: readAttachments(record.attachments, { asReceived: true, listsToo: true }),
  };
}

// A history batch joins the current lines by time; what is shown already is not repeated.
export function mergeHistoryBatch(
  lines: readonly ChatMessage[],
  batch: HeardPayload<"chat:history">,
  context: HistoryContext,
): ChatMessage[] {
  const isFallback = asFlag(batch.isFallback);
  const dayKey = asText(batch.dayKey);
  const cutoff = asNumber(batch.cutoffTs) || (isFallback ? startOfTodayMs(context.now) : 0);
  const shown = new Set(lines.map((line) => line.id));
  const added: ChatMessage[] = [];
  const dividerId = `${DIVIDER_ID_PREFIX}${context.buddyUserId}:${cutoff}`;
  if (isFallback && !shown.has(dividerId)) {
    added.push({
      id: dividerId,
      from: "system",
      body: "",
      ts: cutoff,
      system: dayKey === "" ? { kind: "historyDivider" } : { kind: "historyDivider", dayKey },
    });
  }
  for (const record of asList(batch.messages)) {
    const line = historyLine(asObject(record), context);
    if (!shown.has(line.id) && !lines.some((other) => samePlainMessage(other, line))) {
      added.push(line);
    }
  }
  return sortByTime([...added, ...lines]);
}

export function readIncomingMessage(
  payload: HeardPayload<"chat:recv">,
  now: number,
): ChatRecvPayload {
  const fromUserId = asNumber(payload.fromUserId);
  const ts = orNow(asNumber(payload.ts), now);
  return {
    fromUserId,
    body: asText(payload.body),
    ts,
    msgId: asText(payload.msgId) || `in:${fromUserId}:${ts}`,
    attachments: readAttachments(payload.attachments),
  };
}

export const hasContent = (message: { body: string; attachments: readonly unknown[] }) =>
  message.body !== "" || message.attachments.length > 0;

// The line of an accepted message, or nothing when it is shown already.
export function incomingLine(
  lines: readonly ChatMessage[],
  message: ChatRecvPayload,
): ChatMessage | undefined {
  const line: ChatMessage = {
    id: message.msgId,
    from: "buddy",
    body: message.body,
    ts: message.ts,
    attachments: message.attachments,
  };
  return isShownAlready(lines, line) ? undefined : line;
}
