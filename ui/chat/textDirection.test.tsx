// The texts of a chat window that take their direction from themselves, and those that keep the
// window's.
import { cleanup, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { i18n, initI18n, TranslationProvider } from "../foundation";
import { ownDirectionTexts } from "../testing";
import { ChatHeader } from "./ChatHeader";
import { ComposerInput } from "./ComposerInput";
import type { ChatMessage } from "./messages";
import { MessageLine } from "./MessageLine";
import { PresenceBanner } from "./PresenceBanner";

beforeAll(() => {
  initI18n("en");
});
afterEach(cleanup);

const HEBREW = "שלום לכולם, מה נשמע?";
const NAME = "דנה (בבית)";
const LONG = `${"מילה ".repeat(5_000)}end`;
const labels = { says: "says:", you: "You", buddy: "Buddy" };

function draw(node: ReactNode): HTMLElement {
  const { container } = render(<TranslationProvider i18n={i18n}>{node}</TranslationProvider>);
  return container.firstElementChild as HTMLElement;
}

const line = (from: ChatMessage["from"], body: string, extra: Partial<ChatMessage> = {}) =>
  draw(
    <MessageLine
      line={{ id: "m1", from, body, ts: Date.UTC(2026, 0, 5, 10, 0), ...extra }}
      labels={labels}
      myName="Bob"
      buddyName={NAME}
      imageUrls={new Map()}
      today={Date.UTC(2026, 0, 5)}
    />,
  );

describe("the chat window's texts of the user", () => {
  it.each<[string, () => HTMLElement, string[]]>([
    ["a buddy's line: the name and the text", () => line("buddy", HEBREW), [NAME, HEBREW]],
    ["an own line", () => line("me", "Hello there"), ["Bob", "Hello there"]],
    [
      "a nudge line: the name in the sentence",
      () => line("system", "", { id: "sys:nudge", system: { kind: "nudgeIn", name: NAME } }),
      [NAME],
    ],
    [
      "the header: the name and what plays",
      () =>
        draw(<ChatHeader name={NAME} imId="123" state="online" nowPlaying="שיר" avatarUrl="" />),
      [NAME, "שיר"],
    ],
    [
      "the presence banner: the name and the note",
      () => draw(<PresenceBanner name={NAME} state="away" note="בחוץ" nowPlaying="" />),
      [NAME, "בחוץ"],
    ],
  ])("%s take their own direction", (_, drawn, texts) => {
    expect(ownDirectionTexts(drawn())).toEqual(texts);
  });

  it("keeps the window's direction for a line and its head, whatever the text's", () => {
    const shown = line("buddy", HEBREW);
    const head = shown.querySelector(".chat-line-head");
    expect(head?.closest("[dir]")).toBeNull();
    expect(shown.querySelector("[data-testid=message-body]")?.getAttribute("dir")).toBe("auto");
  });

  it("reads the sentences around the names as they were", () => {
    const head = line("buddy", "hi").querySelector(".chat-line-head");
    expect(head?.firstElementChild?.textContent).toBe(`${NAME} says:`);
    const nudge = line("system", "", { id: "n", system: { kind: "nudgeIn", name: NAME } });
    expect(nudge.textContent).toBe(`${NAME} nudged you`);
  });

  it("draws a long text's parts with the bidi rule of its body", () => {
    const body = line("buddy", LONG).querySelector<HTMLElement>("[data-testid=message-body]");
    const parts = [...(body?.querySelectorAll<HTMLElement>("[data-text-part]") ?? [])];
    expect(body?.getAttribute("dir")).toBe("auto");
    expect(parts.length).toBeGreaterThan(1);
    expect(parts.map((part) => part.style.unicodeBidi)).toEqual(parts.map(() => "inherit"));
  });

  it("gives the composer the direction of the text typed", () => {
    const composer = draw(
      <ComposerInput
        draftText="שלום"
        sending={false}
        loggedIn
        canSend
        buddyOffline={false}
        onDraftChange={() => undefined}
        onPaste={() => undefined}
        onSend={() => undefined}
      />,
    );
    expect(composer.querySelector("textarea")?.getAttribute("dir")).toBe("auto");
  });
});
