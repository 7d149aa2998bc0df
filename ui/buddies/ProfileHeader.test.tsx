import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { i18n, presenceColor, TranslationProvider } from "../foundation";
import {
  deferred,
  type ObjectUrls,
  openTestPage,
  pictureBytes,
  pngFile,
  recordObjectUrls,
  settle,
  startTestService,
  type TestPage,
  type TestService,
} from "../testing";
import { ProfileHeader, type ProfileHeaderProps } from "./ProfileHeader";

let service: TestService;
let page: TestPage;
let urls: ObjectUrls;

beforeAll(async () => {
  service = await startTestService();
});
afterAll(async () => {
  await service.stop();
});
beforeEach(() => {
  service.reset();
  page = openTestPage();
  service.signIn(1);
  urls = recordObjectUrls();
});
afterEach(() => {
  cleanup();
  page.close();
});

function handlers() {
  return {
    onPickAvatar: vi.fn<(file: File) => Promise<void> | undefined>(() => Promise.resolve()),
    onPickDefaultAvatar: vi.fn<(id: string) => Promise<void> | undefined>(() => Promise.resolve()),
    onOpenPending: vi.fn(),
    onChangeStatus: vi.fn(),
    onChangeDisplayName: vi.fn(),
    onChangeAwayMessage: vi.fn(),
    onChangeNowPlaying: vi.fn(),
    onAddBuddy: vi.fn(),
    onStartGroupChat: vi.fn(),
    onLogout: vi.fn(),
    onChangeLanguage: vi.fn(),
  };
}

function header(props: Partial<ProfileHeaderProps> = {}) {
  const calls = handlers();
  const all: ProfileHeaderProps = {
    appName: "Nuvik",
    meName: "Alice Adams",
    meImId: "123 456 789",
    status: "auto",
    effectiveStatus: "online",
    statusNote: "",
    awayMessage: "AFK",
    nowPlayingText: "",
    avatarSrc: "",
    pendingCount: 0,
    language: "en",
    loading: false,
    ...calls,
    ...props,
  };
  const view = render(
    <TranslationProvider i18n={i18n}>
      <ProfileHeader {...all} />
    </TranslationProvider>,
  );
  return { ...calls, view, props: all };
}

const tile = () => screen.getByTitle("Click to change picture");
const dialog = () => screen.getByRole("dialog");
const thumbnailRequests = (calls: readonly unknown[][]) =>
  calls.map(([url]) => String(url)).filter((url) => url.includes("/avatars/defaults/"));

describe("the header", () => {
  it.each([
    { meName: "…", letter: "…" },
    { meName: "  anna ", letter: "A" },
    { meName: "", letter: "U" },
    { meName: "ørsted", letter: "Ø" },
  ])("shows the letter $letter for the name '$meName'", ({ meName, letter }) => {
    header({ meName });
    expect(tile().textContent).toBe(letter);
  });

  it("shows the picture instead of the letter when there is one, and the logo", () => {
    header({ avatarSrc: "data:image/png;base64,AAAA" });
    expect(within(tile()).getByRole<HTMLImageElement>("img").alt).toBe("Avatar");
    expect(within(tile()).getByRole<HTMLImageElement>("img").src).toBe(
      "data:image/png;base64,AAAA",
    );
    expect(screen.getByAltText("Nuvik").style.height).toBe("20px");
  });

  it.each([
    { status: "auto", effectiveStatus: "away", shown: "away", label: "Auto" },
    { status: "auto", effectiveStatus: "online", shown: "online", label: "Auto" },
    { status: "busy", effectiveStatus: "online", shown: "busy", label: "Busy" },
    { status: "away", effectiveStatus: "online", shown: "away", label: "Away" },
  ])(
    "frames the tile in the colour of $shown for $status/$effectiveStatus",
    ({ status, effectiveStatus, shown, label }) => {
      header({ status, effectiveStatus });
      const frame = document.createElement("div");
      frame.style.border = `2px solid ${presenceColor(shown)}`;
      expect(tile().style.border).toBe(frame.style.border);
      const selector = screen.getByRole<HTMLSelectElement>("combobox");
      expect(selector.selectedOptions[0]?.textContent).toBe(label);
    },
  );

  it("offers the four statuses in fixed English and hands the choice on", () => {
    const { onChangeStatus } = header();
    const selector = screen.getByRole<HTMLSelectElement>("combobox");
    expect([...selector.options].map((option) => [option.value, option.textContent])).toEqual([
      ["auto", "Auto"],
      ["online", "Online"],
      ["away", "Away"],
      ["busy", "Busy"],
    ]);
    fireEvent.change(selector, { target: { value: "busy" } });
    expect(onChangeStatus).toHaveBeenCalledWith("busy");
    expect(screen.getByText("▼")).toBeTruthy();
  });

  it.each([
    { pendingCount: 0, title: "Pending requests", badge: null },
    { pendingCount: 3, title: "Pending requests (3)", badge: "3" },
  ])("shows $pendingCount pending requests", ({ pendingCount, title, badge }) => {
    header({ pendingCount });
    const button = screen.getByRole("button", { name: "Pending requests" });
    expect(button.title).toBe(title);
    const mark = within(button).queryByTitle("Pending requests");
    expect(mark?.textContent ?? null).toBe(badge);
  });

  it("hands every toolbar button on, and leaves out the group chat when not given", () => {
    const calls = header();
    fireEvent.click(screen.getByRole("button", { name: "Add buddy" }));
    fireEvent.click(screen.getByRole("button", { name: "Start group chat" }));
    fireEvent.click(screen.getByRole("button", { name: "Pending requests" }));
    fireEvent.click(screen.getByRole("button", { name: "Logout" }));
    expect(calls.onAddBuddy).toHaveBeenCalledTimes(1);
    expect(calls.onStartGroupChat).toHaveBeenCalledTimes(1);
    expect(calls.onOpenPending).toHaveBeenCalledTimes(1);
    expect(calls.onLogout).toHaveBeenCalledTimes(1);
    cleanup();
    header({ onStartGroupChat: undefined });
    expect(screen.queryByRole("button", { name: "Start group chat" })).toBeNull();
  });

  it("edits the now playing line and commits it", () => {
    const { onChangeNowPlaying } = header({ nowPlayingText: "Blue in Green" });
    const line = screen.getByTitle("Click to edit now playing");
    expect(line.textContent).toBe("♫ Blue in Green");
    fireEvent.click(line);
    const field = screen.getByDisplayValue<HTMLInputElement>("Blue in Green");
    fireEvent.change(field, { target: { value: " So What " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChangeNowPlaying.mock.calls).toEqual([["So What"]]);
  });
});

describe("the settings dialog", () => {
  const openSettings = () => fireEvent.click(screen.getByTitle("Settings"));
  const nameField = () => screen.getByLabelText<HTMLInputElement>("Display Name");
  const awayField = () => screen.getByLabelText<HTMLInputElement>("Away Message");

  it("starts from the current values and shows its texts", () => {
    header({ meName: "Alice Adams", awayMessage: "Lunch" });
    expect(screen.queryByRole("dialog")).toBeNull();
    openSettings();
    expect(within(dialog()).getByText("Settings")).toBeTruthy();
    expect(nameField().value).toBe("Alice Adams");
    expect(awayField().value).toBe("Lunch");
    expect(awayField().placeholder).toBe("Set a custom away message...");
    expect(screen.getByText('This message will be shown when your status is "Away"')).toBeTruthy();
    expect(screen.getByText("Language")).toBeTruthy();
  });

  it.each([
    { meName: "…", typed: "…", sent: [] },
    { meName: "Alice Adams", typed: "  Alice Adams ", sent: [] },
    { meName: "Alice Adams", typed: "   ", sent: [] },
    { meName: "Alice Adams", typed: "  Anna  ", sent: ["Anna"] },
  ])("leaving the name '$typed' (was '$meName') sends $sent", ({ meName, typed, sent }) => {
    const { onChangeDisplayName } = header({ meName });
    openSettings();
    fireEvent.change(nameField(), { target: { value: typed } });
    fireEvent.blur(nameField());
    expect(onChangeDisplayName.mock.calls.map(([text]) => text as string)).toEqual(sent);
  });

  it("hands the away message on whenever its field is left, changed or not", () => {
    const { onChangeAwayMessage } = header({ awayMessage: "AFK" });
    openSettings();
    fireEvent.blur(awayField());
    fireEvent.change(awayField(), { target: { value: "  At lunch " } });
    fireEvent.blur(awayField());
    expect(onChangeAwayMessage.mock.calls).toEqual([["AFK"], ["At lunch"]]);
  });

  it("marks the current language and hands on every click, the current one too", () => {
    const { onChangeLanguage } = header({ language: "da" });
    openSettings();
    const english = screen.getByAltText("EU").closest("button") as HTMLButtonElement;
    const danish = screen.getByAltText("DK").closest("button") as HTMLButtonElement;
    const marked = document.createElement("div");
    marked.style.border = "2px solid #2a7afe";
    expect(danish.style.border).toBe(marked.style.border);
    expect(danish.style.background).toBe("rgb(238, 246, 255)");
    expect(english.style.border).not.toBe(marked.style.border);
    fireEvent.click(danish);
    fireEvent.click(english);
    expect(onChangeLanguage.mock.calls).toEqual([["da"], ["en"]]);
  });

  it("closes with Done, the X and a press on the backdrop, never with a press inside", () => {
    const { view, props } = header();
    const rerender = (meName: string) =>
      view.rerender(
        <TranslationProvider i18n={i18n}>
          <ProfileHeader {...props} meName={meName} />
        </TranslationProvider>,
      );
    openSettings();
    fireEvent.mouseDown(nameField());
    fireEvent.mouseDown(dialog());
    expect(screen.queryByRole("dialog")).not.toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    openSettings();
    fireEvent.change(nameField(), { target: { value: "draft" } });
    fireEvent.click(screen.getByRole("button", { name: "X" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    // Opened again, it starts from the current values, not from what was typed before.
    rerender("Anna");
    openSettings();
    expect(nameField().value).toBe("Anna");
    fireEvent.mouseDown(document.querySelector("[data-backdrop=modal]") as Element);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("the avatar picker", () => {
  const openPicker = () => fireEvent.click(tile());
  const items = () =>
    [...document.querySelectorAll<HTMLButtonElement>("[data-avatar-id]")].map((item) => ({
      id: item.dataset.avatarId,
      title: item.title,
      thumbnail: item.querySelector("img")?.getAttribute("src") ?? null,
    }));
  const shownItems = () => waitFor(() => expect(items()).toHaveLength(6));

  it("loads the list at every opening and fetches the thumbnails one at a time, in order", async () => {
    const fetches = vi.spyOn(globalThis, "fetch");
    service.service.control.delayRoute({ path: "/avatars/defaults/sunrise.png", ms: 150 });
    header();
    openPicker();
    expect(within(dialog()).getByText("Loading…")).toBeTruthy();
    expect(within(dialog()).getByText("Pick a default avatar or upload your own.")).toBeTruthy();
    await shownItems();
    expect(items().map((item) => item.title)).toEqual([
      "Sunrise",
      "Ocean",
      "Forest",
      "Grape",
      "Slate",
      "Coral",
    ]);
    expect(items().every((item) => item.thumbnail === null)).toBe(true);
    expect(within(dialog()).getAllByText("…")).toHaveLength(6);

    // The first one is held back: nothing else is asked for meanwhile.
    await settle(80);
    expect(thumbnailRequests(fetches.mock.calls)).toHaveLength(1);
    await waitFor(() => expect(items().every((item) => item.thumbnail !== null)).toBe(true));
    expect(thumbnailRequests(fetches.mock.calls)).toEqual(
      ["sunrise", "ocean", "forest", "grape", "slate", "coral"].map(
        (id) => `${service.service.url}/avatars/defaults/${id}.png`,
      ),
    );
    expect(new Set(urls.made.map((made) => made.type))).toEqual(new Set(["image/png"]));

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(urls.live()).toEqual([]);

    openPicker();
    expect(items()).toEqual([]);
    await shownItems();
    await waitFor(() => expect(thumbnailRequests(fetches.mock.calls)).toHaveLength(12));
    await waitFor(() => expect(urls.live()).toHaveLength(6));
    expect(items().map((item) => item.thumbnail)).toEqual(urls.live());
    const lists = service.requests().filter((line) => line === "GET /avatars/defaults -> 200");
    expect(lists).toHaveLength(2);
  });

  it("stops the downloads when closed, and releases what it made", async () => {
    const fetches = vi.spyOn(globalThis, "fetch");
    service.service.control.delayRoute({ path: "/avatars/defaults/forest.png", ms: 300 });
    header();
    openPicker();
    await waitFor(() => expect(items().filter((item) => item.thumbnail !== null)).toHaveLength(2));
    const held = fetches.mock.calls.find(([url]) => String(url).endsWith("/forest.png"));
    fireEvent.click(screen.getByRole("button", { name: "X" }));

    expect((held?.[1]?.signal as AbortSignal | undefined)?.aborted).toBe(true);
    expect(urls.made).toHaveLength(2);
    expect(urls.live()).toEqual([]);
    await settle(400);
    expect(thumbnailRequests(fetches.mock.calls)).toHaveLength(3);
    expect(urls.made).toHaveLength(2);
  });

  it("keeps the placeholder of a thumbnail too large to decode", async () => {
    const serviceFetch = globalThis.fetch;
    vi.spyOn(globalThis, "fetch").mockImplementation((address, init) =>
      String(address).endsWith("/ocean.png")
        ? Promise.resolve(
            new Response(pictureBytes(20_000, 20_000), {
              headers: { "Content-Type": "image/png" },
            }),
          )
        : serviceFetch(address, init),
    );
    header();
    openPicker();
    await waitFor(() => expect(items().filter((item) => item.thumbnail !== null)).toHaveLength(5));
    expect(items().find((item) => item.id === "ocean")?.thumbnail).toBeNull();
    expect(urls.made).toHaveLength(5);
  });

  it("keeps the placeholder of a refused thumbnail and announces no 401", async () => {
    const announced: unknown[] = [];
    page.host.openWindow("chat-2");
    await page.host
      .window("chat-2")
      .listenEvent("auth:required", (record) => announced.push(record.payload), {});
    const control = service.service.control;
    control.forceResponse({ path: "/avatars/defaults/ocean.png", status: 401, body: "bad token" });
    control.forceResponse({ path: "/avatars/defaults/grape.png", status: 500, body: "" });
    header();
    openPicker();
    await waitFor(() => expect(items().filter((item) => item.thumbnail !== null)).toHaveLength(4));
    await settle(50);
    await page.host.flush();
    const placeholders = items().filter((item) => item.thumbnail === null);
    expect(placeholders.map((item) => item.id)).toEqual(["ocean", "grape"]);
    expect(announced).toEqual([]);
  });

  it("never requests a thumbnail address that leaves the service's origin", async () => {
    const fetches = vi.spyOn(globalThis, "fetch");
    service.service.control.forceResponse({
      path: "/avatars/defaults",
      status: 200,
      body: {
        items: [
          { id: "far", name: "Far", url: "@other.example/x" },
          { id: "scheme", name: "Scheme", url: "//other.example/x.png" },
          { id: "full", name: "Full", url: "http://other.example/x.png" },
          { id: "ocean", name: "Ocean", url: "/avatars/defaults/ocean.png" },
        ],
      },
      times: 1,
    });
    header();
    openPicker();
    await waitFor(() =>
      expect(items().find((item) => item.id === "ocean")?.thumbnail).toBeTruthy(),
    );
    const asked = fetches.mock.calls.map(([url]) => String(url));
    expect(asked.filter((url) => url.includes("other.example"))).toEqual([]);
    expect(thumbnailRequests(fetches.mock.calls)).toEqual([
      `${service.service.url}/avatars/defaults/ocean.png`,
    ]);
    expect(
      items()
        .filter((item) => item.thumbnail !== null)
        .map((item) => item.id),
    ).toEqual(["ocean"]);
  });

  it("shows why the list could not be loaded, and stays open", async () => {
    service.service.control.forceResponse({
      path: "/avatars/defaults",
      status: 503,
      body: "maintenance",
      times: 1,
    });
    header();
    openPicker();
    const message = await within(dialog()).findByText("503 maintenance");
    expect(message.style.color).toBe("rgb(187, 0, 0)");
  });

  it("closes only once the chosen default avatar has been set", async () => {
    const done = deferred();
    const onPickDefaultAvatar = vi.fn(() => done.promise);
    header({ onPickDefaultAvatar });
    openPicker();
    await shownItems();
    fireEvent.click(screen.getByTitle("Grape"));
    expect(onPickDefaultAvatar).toHaveBeenCalledWith("grape");
    expect(screen.queryByRole("dialog")).not.toBeNull();
    await act(async () => done.resolve());
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("uploads the first chosen file, closes when done, and lets the same file be chosen again", async () => {
    const { onPickAvatar } = header();
    openPicker();
    const chooser = document.querySelector<HTMLInputElement>("input[type=file]");
    expect(chooser?.accept).toBe("image/png,image/jpeg");
    if (!chooser) return;

    // Closed without a choice: the picker stays.
    fireEvent.change(chooser, { target: { files: [] } });
    expect(onPickAvatar).not.toHaveBeenCalled();
    expect(screen.queryByRole("dialog")).not.toBeNull();

    const first = pngFile(10, "a.png");
    const value = vi.spyOn(chooser, "value", "set");
    fireEvent.change(chooser, { target: { files: [first, pngFile(10, "b.png")] } });
    expect(onPickAvatar.mock.calls).toEqual([[first]]);
    expect(value).toHaveBeenCalledWith("");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });
});
