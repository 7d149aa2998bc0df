// The texts of the main window's buddy list and header that take their direction from
// themselves, and the fields where such texts are typed.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { i18n, initI18n, TranslationProvider } from "../foundation";
import { ownDirectionTexts } from "../testing";
import { AddBuddyDialog } from "./AddBuddyDialog";
import { BuddyRow } from "./BuddyRow";
import { InlineEditText } from "./InlineEditText";
import { PendingRequestsDialog } from "./PendingRequestsDialog";
import { SettingsDialog } from "./SettingsDialog";

beforeAll(() => {
  initI18n("en");
});
afterEach(cleanup);

const NAME = "דנה (בבית)";
const NOTE = "בחוץ עד 14:00";
const ignore = () => undefined;

function draw(node: ReactNode): HTMLElement {
  const { container } = render(<TranslationProvider i18n={i18n}>{node}</TranslationProvider>);
  return container;
}

describe("the main window's texts of the user", () => {
  it.each<[string, () => HTMLElement, string[]]>([
    [
      "a buddy's row: the name and the status text",
      () =>
        draw(
          <BuddyRow
            buddy={{ userId: 2, displayName: NAME, imId: "234 567 891" }}
            info={{ state: "away", note: NOTE }}
            unread={false}
            onOpenChat={ignore}
          />,
        ),
      [NAME, NOTE],
    ],
    [
      "a buddy request: the name",
      () =>
        draw(
          <PendingRequestsDialog
            open
            pending={[{ userId: 5, displayName: NAME, imId: "111 222 333" }]}
            onClose={ignore}
            onAccept={ignore}
            onDecline={ignore}
          />,
        ),
      [NAME],
    ],
    [
      "the inline editor's text",
      () =>
        draw(
          <InlineEditText value="שיר" onCommit={ignore} placeholder="" title="edit" prefix="♫ " />,
        ),
      ["שיר"],
    ],
  ])("%s take their own direction", (_, drawn, texts) => {
    expect(ownDirectionTexts(drawn())).toEqual(texts);
  });

  it("keeps the row's own order: mark, name, device, status", () => {
    const row = draw(
      <BuddyRow
        buddy={{ userId: 2, displayName: NAME, imId: "234" }}
        info={{ state: "online", device: "web" }}
        unread={false}
        onOpenChat={ignore}
      />,
    );
    expect(row.querySelector("button")?.closest("[dir]")).toBeNull();
    expect(row.querySelector("strong")?.textContent).toBe(`🟢 ${NAME} 🌐 (Online) 234`);
  });

  it.each<[string, () => HTMLElement]>([
    [
      "the inline editor",
      () => {
        const shown = draw(
          <InlineEditText value="x" onCommit={ignore} placeholder="" title="edit" prefix="" />,
        );
        fireEvent.click(screen.getByTitle("edit"));
        return shown;
      },
    ],
    [
      "the add-buddy field",
      () =>
        draw(<AddBuddyDialog open value="" onChange={ignore} onClose={ignore} onSubmit={ignore} />),
    ],
    [
      "the display name and away message fields",
      () =>
        draw(
          <SettingsDialog
            open
            onClose={ignore}
            meName={NAME}
            awayMessage={NOTE}
            language="en"
            onChangeDisplayName={ignore}
            onChangeAwayMessage={ignore}
            onChangeLanguage={ignore}
          />,
        ),
    ],
  ])("gives %s the direction of the text typed", (_, drawn) => {
    const fields = [...drawn().querySelectorAll("input")];
    expect(fields.length).toBeGreaterThan(0);
    expect(fields.map((field) => field.getAttribute("dir"))).toEqual(fields.map(() => "auto"));
  });
});
