// A text with its links made clickable; a link opens through the main window and the host.
import { Fragment, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";

import { WrappedText } from "../foundation";
import { type TextSegment, tokenizeMessageText } from "./links";
import { emitToMainWindow, OPEN_URL_EVENT } from "../contract";

// The main window has the host open the address in the user's browser; the page never navigates.
// The address stays on the link for its context menu's Copy Link; every click, middle click and
// Enter is taken over, and the host lets no page navigate away from the program's own.
export function openLink(url: string): void {
  emitToMainWindow(OPEN_URL_EVENT, { url }).catch(() => undefined);
}

function ChatLink({ url, text }: { url: string; text: string }) {
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    openLink(url);
  };
  const onAuxClick = (event: MouseEvent) => {
    event.preventDefault();
    if (event.button === 1) openLink(url);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    openLink(url);
  };
  return (
    <a
      className="chat-link"
      href={url}
      title={url}
      data-url={url}
      onClick={onClick}
      onAuxClick={onAuxClick}
      onKeyDown={onKeyDown}
    >
      {text}
    </a>
  );
}

function drawSegment(segment: TextSegment, key: number): ReactNode {
  return segment.kind === "link" ? (
    <ChatLink key={key} url={segment.url} text={segment.text} />
  ) : (
    <Fragment key={key}>{segment.text}</Fragment>
  );
}

// Text with its links drawn as links and emoticons outside them.
export function LinkifiedText({ text }: { text: string }) {
  return <>{tokenizeMessageText(text).map(drawSegment)}</>;
}

// The text of a line of the conversation, which wraps (a long text in parts, and so on).
export function MessageText({ text }: { text: string }) {
  return <WrappedText text={text} stretches={tokenizeMessageText(text)} draw={drawSegment} />;
}
