import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { i18n, initI18n, setActiveLanguage, TranslationProvider } from "../foundation";
import type { Buddy } from "../service";
import { wholeText } from "../testing";
import { BuddyList, type BuddyListProps, sameListProps } from "./BuddyList";
import type { PresenceInfo } from "./presenceMap";

beforeAll(() => {
  initI18n("en");
});
beforeEach(() => {
  setActiveLanguage("en");
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});
afterEach(cleanup);

const bob: Buddy = { userId: 2, displayName: "Bob Brown", imId: "234 567 891" };
const carol: Buddy = { userId: 3, displayName: "Carol Clark", imId: "345 678 912" };
const dave: Buddy = { userId: 4, displayName: "Dave Davis", imId: "456 789 123" };

const presence = new Map<number, PresenceInfo>([
  [2, { state: "online", note: "", nowPlaying: "Blue in Green", device: "desktop" }],
  [3, { state: "away", note: "Back at two", device: "web" }],
]);

function show(props: Partial<BuddyListProps> = {}) {
  const handlers = { onQueryChange: vi.fn(), onOpenChat: vi.fn() };
  render(
    <TranslationProvider i18n={i18n}>
      <BuddyList
        buddies={[dave, carol, bob]}
        presence={presence}
        query=""
        unreadCounts={{}}
        {...handlers}
        {...props}
      />
    </TranslationProvider>,
  );
  return handlers;
}

const rows = () =>
  screen.getAllByRole("button").map((button) => button.querySelector("strong")?.textContent);

describe("BuddyList", () => {
  it("shows each buddy's mark, name, device, status and detail in presence order", () => {
    show();
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (3/3)");
    expect(rows()).toEqual([
      "🟢 Bob Brown  (Online) ♪ Blue in Green",
      "🟡 Carol Clark 🌐 (Away) Back at two",
      "⚪️ Dave Davis  (Offline) 456 789 123",
    ]);
    expect(screen.getByPlaceholderText("Search buddies…")).toBeTruthy();
  });

  it("gives the row the note and the detail its whole text as hover texts", () => {
    const long = "A status message that is far too long";
    show({ buddies: [dave], presence: new Map([[4, { state: "busy", note: long }]]) });
    const row = screen.getByRole("button");
    expect(row.title).toBe(long);
    const detail = row.querySelector(`span[title="${long}"]`);
    expect(detail?.textContent).toBe(`(Busy) ${long.slice(0, 22)}...`);
  });

  it("narrows the rows by the search and counts what is shown", () => {
    show({ query: "back at" });
    expect(rows()).toEqual(["🟡 Carol Clark 🌐 (Away) Back at two"]);
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (1/3)");
  });

  it.each([
    {
      title: "no buddies at all",
      buddies: [],
      query: "",
      text: "No buddies yet. Click Add buddy.",
      count: "(0/0)",
    },
    { title: "none matching", buddies: [bob], query: "zzz", text: "No matches.", count: "(0/1)" },
  ])("says so when there are $title", ({ buddies, query, text, count }) => {
    show({ buddies, query });
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.getByRole("heading").textContent).toBe(`Buddy list ${count}`);
  });

  it("marks buddies with unread messages, without the count", () => {
    show({ unreadCounts: { "3": 4, "2": 0, "4": -1 } });
    const marks = screen.getAllByTitle("Unread message");
    expect(marks).toHaveLength(1);
    expect(marks[0]?.closest("button")?.textContent).toContain("Carol Clark");
    expect(marks[0]?.textContent).toBe("");
    expect(marks[0]?.style).toMatchObject({ width: "10px", height: "10px" });
  });

  it("hands edits of the search field and clicks on a row to the main window", () => {
    const { onQueryChange, onOpenChat } = show();
    fireEvent.change(screen.getByPlaceholderText("Search buddies…"), { target: { value: "ca" } });
    expect(onQueryChange).toHaveBeenCalledWith("ca");
    fireEvent.click(screen.getByText(wholeText("(Away) Back at two")));
    expect(onOpenChat).toHaveBeenCalledWith(carol);
  });

  it("logs the presence and the unread counts on every render", () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => undefined);
    show({ unreadCounts: { "2": 1 } });
    expect(log).toHaveBeenCalledWith(
      "[BuddyList] Rendering with presence:",
      presence,
      "unreadCounts:",
      { "2": 1 },
    );
  });

  it("draws again for a new unread map only when it marks other buddies", () => {
    const base: BuddyListProps = {
      buddies: [],
      presence,
      query: "",
      onQueryChange: () => undefined,
      onOpenChat: () => undefined,
    };
    const cases: [
      before: BuddyListProps["unreadCounts"],
      after: BuddyListProps["unreadCounts"],
      same: boolean,
    ][] = [
      [{ "2": 1 }, { "2": 5 }, true],
      [{ "2": 1, "3": 0 }, { "2": 2 }, true],
      [undefined, {}, true],
      [{ "2": 1 }, { "2": 1, "3": 1 }, false],
      [{ "2": 1 }, { "2": 0 }, false],
      [null, { "4": "1" }, false],
    ];
    for (const [before, after, same] of cases) {
      expect(
        sameListProps({ ...base, unreadCounts: before }, { ...base, unreadCounts: after }),
        JSON.stringify([before, after]),
      ).toBe(same);
    }
    expect(sameListProps(base, { ...base, query: "c" })).toBe(false);
  });

  it("shows records with missing or odd fields and a missing unread map", () => {
    const odd = [
      { userId: 9, displayName: null, imId: 111 },
      { userId: 9, imId: "again" },
      "nonsense",
    ] as unknown as Buddy[];
    show({ buddies: odd, unreadCounts: undefined });
    expect(rows()).toEqual(["⚪️   (Offline) 111", "⚪️   (Offline) again", "⚪️   (Offline) "]);
  });
});

describe("BuddyList with many buddies", () => {
  const many = Array.from({ length: 5000 }, (_, index) => ({
    userId: index + 10,
    displayName: `Buddy ${String(index).padStart(4, "0")}`,
    imId: `${index}`,
  }));
  const names = () =>
    screen.getAllByRole("button").map((button) => button.querySelector("strong")?.textContent);
  const nameAt = (index: number) =>
    `⚪️ Buddy ${String(index).padStart(4, "0")}  (Offline) ${index}`;
  const viewport = () => screen.getAllByRole("button")[0]?.parentElement as HTMLElement;
  const spacers = () => {
    const parts = [...viewport().children] as HTMLElement[];
    return [parts[0]?.style.height, parts.at(-1)?.style.height];
  };
  // The rows' block as the page would lay it out: `rowHeight` pixels a drawn row.
  function layOut(rowHeight: number) {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      const rows = this.parentElement?.querySelectorAll(":scope > button").length ?? 0;
      const isLast = this.parentElement?.lastElementChild === this;
      return DOMRect.fromRect({ y: isLast ? rows * rowHeight : 0, height: 0 });
    });
  }
  function scrollTo(scrollTop: number, clientHeight: number) {
    const element = viewport();
    Object.defineProperty(element, "scrollTop", { configurable: true, value: scrollTop });
    Object.defineProperty(element, "clientHeight", { configurable: true, value: clientHeight });
    fireEvent.scroll(element);
  }

  it("draws the first rows in view, and spacers of the others' height", () => {
    layOut(30);
    show({ buddies: many, presence: new Map() });
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (5000/5000)");
    const shown = names();
    expect(shown.length).toBeGreaterThan(10);
    expect(shown.length).toBeLessThan(100);
    expect(shown).toEqual(shown.map((_, index) => nameAt(index)));
    expect(spacers()).toEqual(["0px", `${(5000 - shown.length) * 30}px`]);
  });

  it("draws the rows at the scroll position, a few beyond each edge", () => {
    layOut(30);
    show({ buddies: many, presence: new Map() });
    scrollTo(30 * 1000 + 10, 300);
    // Rows 1000 to 1010 are in view; 8 more on either side.
    expect(names()).toEqual(Array.from({ length: 27 }, (_, index) => nameAt(992 + index)));
    expect(spacers()).toEqual([`${992 * 30}px`, `${(5000 - 1019) * 30}px`]);
  });

  it("filters the whole list, not only the rows drawn", () => {
    layOut(30);
    show({ buddies: many, presence: new Map(), query: "buddy 4999" });
    expect(names()).toEqual([nameAt(4999)]);
    expect(screen.getByRole("heading").textContent).toBe("Buddy list (1/5000)");
  });
});
