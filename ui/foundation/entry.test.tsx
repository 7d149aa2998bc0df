import { act } from "@testing-library/react";
import type { ComponentType } from "react";
import type { Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { RootViewName } from "./routing";

const roots: Root[] = [];

// A freshly loaded page: its own adapter slot and translation instance.
async function freshPage() {
  vi.resetModules();
  const entry = await import("./entry");
  const i18n = await import("./i18n");
  const platform = await import("./platformAdapter");

  // Stand-ins for the root views, each showing its name and one translated text.
  const view = (name: RootViewName) =>
    function StandIn() {
      const t = i18n.useTranslator();
      return <main data-view={name}>{t("settings.title")}</main>;
    };
  const views = {
    StartGroupChatWindow: view("StartGroupChatWindow"),
    GroupChatWindow: view("GroupChatWindow"),
    ChatWindow: view("ChatWindow"),
    MainRoot: view("MainRoot"),
  };
  // Each loader hands out its view once the test lets its chunk arrive.
  const arrivals = new Map<RootViewName, () => void>();
  const loader = (name: RootViewName) =>
    vi.fn(
      () =>
        new Promise<ComponentType>((resolve) => {
          arrivals.set(name, () => resolve(views[name]));
        }),
    );
  const loaders = {
    StartGroupChatWindow: loader("StartGroupChatWindow"),
    GroupChatWindow: loader("GroupChatWindow"),
    ChatWindow: loader("ChatWindow"),
    MainRoot: loader("MainRoot"),
  };
  // Lets every requested chunk arrive and waits for the page's first render.
  async function started(starting: Promise<Root>): Promise<Root> {
    const root = await act(async () => {
      arrivals.forEach((arrive) => arrive());
      return starting;
    });
    roots.push(root);
    return root;
  }
  return { ...entry, ...i18n, ...platform, views, loaders, started };
}

function container(id?: string): HTMLElement {
  const element = document.createElement("div");
  if (id) element.id = id;
  document.body.append(element);
  return element;
}

const shownView = (element: Element) => element.querySelector("main")?.dataset.view;

afterEach(() => {
  act(() => roots.splice(0).forEach((root) => root.unmount()));
  document.body.innerHTML = "";
  localStorage.clear();
  history.replaceState(null, "", "/");
});

describe("renderApp", () => {
  it.each([
    ["/", "MainRoot"],
    ["/index.html", "MainRoot"],
    ["/chat", "ChatWindow"],
    ["/group-chat", "GroupChatWindow"],
    ["/start-group-chat", "StartGroupChatWindow"],
    ["/Chat", "MainRoot"],
  ])("shows the view for %s", async (path, expected) => {
    const page = await freshPage();
    page.initI18n("en");
    const element = container();
    act(() => {
      roots.push(page.renderApp(element, path, page.views));
    });
    expect(shownView(element)).toBe(expected);
    expect(element.textContent).toBe("Settings");
  });

  it("shows the error panel only in the page whose view fails", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const page = await freshPage();
    page.initI18n("en");
    const failure = new Error("chat view broke");
    const views = {
      ...page.views,
      ChatWindow: () => {
        throw failure;
      },
    };
    const chat = container();
    const main = container();
    act(() => {
      roots.push(page.renderApp(chat, "/chat", views), page.renderApp(main, "/", views));
    });

    expect(chat.textContent).toBe("Something went wrongPlease restart the app window.");
    expect(log).toHaveBeenCalledWith("[Client ErrorBoundary]", failure);
    expect(log.mock.calls.filter(([line]) => line === "[Client ErrorBoundary]")).toHaveLength(1);
    expect(shownView(main)).toBe("MainRoot");
    expect(main.textContent).toBe("Settings");
  });
});

describe("startPage", () => {
  it("sets the desktop adapter and renders the path's view into #root once its chunk is there", async () => {
    history.replaceState(null, "", "/group-chat?session=s1#end");
    const page = await freshPage();
    expect(() => page.getPlatform()).toThrow();
    const root = container("root");
    const starting = page.startPage(page.loaders);
    expect(page.getPlatform()).toBe(page.desktopPlatformAdapter);
    await act(async () => {
      await Promise.resolve();
    });
    expect(root.innerHTML).toBe("");

    await page.started(starting);
    expect(shownView(root)).toBe("GroupChatWindow");
  });

  it.each([
    ["/", "MainRoot"],
    ["/chat?buddy=b1", "ChatWindow"],
    ["/group-chat", "GroupChatWindow"],
    ["/start-group-chat", "StartGroupChatWindow"],
  ] as const)("loads only the chunk of the view for %s", async (address, expected) => {
    history.replaceState(null, "", address);
    const page = await freshPage();
    const root = container("root");
    await page.started(page.startPage(page.loaders));
    expect(shownView(root)).toBe(expected);
    const loaded = Object.entries(page.loaders)
      .filter(([, load]) => load.mock.calls.length > 0)
      .map(([name]) => name);
    expect(loaded).toEqual([expected]);
    expect(page.loaders[expected]).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["/", "MainRoot"],
    ["/chat?uid=2", "ChatWindow"],
    ["/group-chat?session=s1", "GroupChatWindow"],
    ["/start-group-chat", "StartGroupChatWindow"],
  ] as const)(
    "shows the error panel and its log line when the chunk for %s fails to load",
    async (address, name) => {
      const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
      history.replaceState(null, "", address);
      const page = await freshPage();
      const failure = new TypeError("Importing a module script failed.");
      page.loaders[name].mockImplementation(() => Promise.reject(failure));
      const root = container("root");

      await page.started(page.startPage(page.loaders));
      expect(root.textContent).toBe("Something went wrongPlease restart the app window.");
      // The page's console writes the error as readable text.
      const lines = log.mock.calls.filter(([line]) => String(line).startsWith("[Client"));
      expect(lines).toEqual([
        ["[Client ErrorBoundary] TypeError: Importing a module script failed."],
      ]);
    },
  );

  it.each([
    { stored: "da", browser: "en-US", language: "da", text: "Indstillinger" },
    { stored: null, browser: "da-DK", language: "da", text: "Indstillinger" },
    { stored: null, browser: "sv-SE", language: "en", text: "Settings" },
  ])(
    "starts in $language with stored $stored and browser language $browser",
    async ({ stored, browser, language, text }) => {
      if (stored !== null) localStorage.setItem("im_lang", stored);
      vi.spyOn(navigator, "language", "get").mockReturnValue(browser);
      const page = await freshPage();
      const root = container("root");
      await page.started(page.startPage(page.loaders));
      expect(page.activeLanguage()).toBe(language);
      // The first render already has the texts.
      expect(root.textContent).toBe(text);
    },
  );
});
