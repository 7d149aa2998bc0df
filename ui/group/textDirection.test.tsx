// The texts of the group windows that take their direction from themselves.
import { cleanup, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { i18n, initI18n, TranslationProvider } from "../foundation";
import { ownDirectionTexts } from "../testing";
import { BuddyPickerList } from "./BuddyPickerList";
import { GroupComposer } from "./GroupComposer";
import { GroupHeader } from "./GroupHeader";
import type { GroupMessage } from "./groupMessages";
import { GroupMessageList } from "./GroupMessageList";
import type { GroupSend } from "./useGroupSend";

beforeAll(() => {
  initI18n("en");
});
afterEach(cleanup);

const NAME = "דנה (בבית)";
const ARABIC = "مرحبا بكم";

function draw(node: ReactNode): HTMLElement {
  const { container } = render(<TranslationProvider i18n={i18n}>{node}</TranslationProvider>);
  return container;
}

const lines: GroupMessage[] = [
  {
    id: "j",
    fromUserId: 2,
    fromName: NAME,
    body: "",
    ts: 1,
    system: { kind: "joined", userName: NAME },
  },
  { id: "m", fromUserId: 2, fromName: NAME, body: ARABIC, ts: 2 },
];

const send: GroupSend = {
  loggedIn: true,
  draftText: "שלום",
  setDraftText: () => undefined,
  sending: false,
  groupErrorText: null,
  canSend: true,
  sendGroupMessage: () => Promise.resolve(),
  handleGroupComposerKeyDown: () => undefined,
};

describe("the group windows' texts of the user", () => {
  it.each<[string, () => HTMLElement, string[]]>([
    [
      "a joined line: the name in the sentence",
      () => draw(<GroupMessageList lines={lines.slice(0, 1)} />),
      [NAME],
    ],
    [
      "a message: the name and the text",
      () => draw(<GroupMessageList lines={lines.slice(1)} />),
      [NAME, ARABIC],
    ],
    [
      "the header: the group's name and each participant's",
      () =>
        draw(
          <GroupHeader
            groupName="קבוצה"
            participants={[
              { id: 2, name: NAME },
              { id: 3, name: "Carol" },
            ]}
            onLeave={() => undefined}
          />,
        ),
      ["קבוצה", NAME, "Carol"],
    ],
    [
      "the picker: each buddy's name",
      () =>
        draw(
          <BuddyPickerList
            buddies={[{ userId: 2, displayName: NAME, imId: "234" }]}
            selectedUserIds={[]}
            onToggle={() => undefined}
          />,
        ),
      [NAME],
    ],
  ])("%s take their own direction", (_, drawn, texts) => {
    expect(ownDirectionTexts(drawn())).toEqual(texts);
  });

  it("keeps the window's direction for a message's head and its sentences as they read", () => {
    const shown = draw(<GroupMessageList lines={lines} />);
    const [joined, message] = [...shown.querySelectorAll("[data-line]")];
    expect(joined?.textContent).toBe(`${NAME} joined the chat`);
    expect(message?.firstElementChild?.closest("[dir]")).toBeNull();
    expect(message?.lastElementChild?.getAttribute("dir")).toBe("auto");
  });

  it("gives the composer the direction of the text typed", () => {
    expect(
      draw(<GroupComposer send={send} />)
        .querySelector("textarea")
        ?.getAttribute("dir"),
    ).toBe("auto");
  });
});
