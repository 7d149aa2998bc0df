import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import {
  type EventRecord,
  type HostBackend,
  i18n,
  initI18n,
  installHostBackend,
  TranslationProvider,
} from "../foundation";
import { createFakeHost, type FakeHost } from "../testing";
import { StartGroupChatWindow } from "./StartGroupChatWindow";

const PICKER = "start-group-chat";
const BUDDIES = [
  { userId: 4, displayName: "Dave <b>Davis</b>", imId: "456 789 123" },
  { userId: 2, displayName: "Bob Brown", imId: "234 567 891" },
  { userId: 3, displayName: "Carol Clark", imId: "345 678 912" },
];

type Reply = { status: number; body: string } | Error;

let host: FakeHost;
let heard: { payload: unknown; pickerOpen: boolean }[];
let stopMainListening: () => void;
let requests: { path: string; method: string; auth: string | null }[];

function stubBuddies(reply: Reply) {
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit = {}) => {
      requests.push({
        path: new URL(url).pathname,
        method: init.method ?? "GET",
        auth: new Headers(init.headers).get("Authorization"),
      });
      if (reply instanceof Error) throw reply;
      return new Response(reply.body, { status: reply.status });
    }),
  );
}

// The picker's host with its emits held until the test lets them through.
function holdEmits(backend: HostBackend) {
  const held: (() => void)[] = [];
  installHostBackend({
    ...backend,
    emitToWindow: (label, event, payload) =>
      new Promise<readonly string[]>((resolve, reject) => {
        held.push(() => void backend.emitToWindow(label, event, payload).then(resolve, reject));
      }),
  });
  return {
    count: () => held.length,
    release: () => held.splice(0).forEach((go) => go()),
  };
}

const settle = () =>
  act(async () => {
    await host.flush();
  });

async function showPicker() {
  render(
    <TranslationProvider i18n={i18n}>
      <StartGroupChatWindow />
    </TranslationProvider>,
  );
  await screen.findByText("Bob Brown");
}

const createButton = () => screen.getByRole("button", { name: "Create" });
const checkbox = (name: string) => screen.getByRole("checkbox", { name: new RegExp(name) });
const statusLine = () => screen.getByRole("status").textContent;

beforeAll(() => {
  initI18n("en");
});

beforeEach(async () => {
  heard = [];
  requests = [];
  host = createFakeHost({ windows: ["main", PICKER, "group-abc"] });
  installHostBackend(host.window(PICKER));
  localStorage.setItem("im_token", "aaa.bbb.ccc");
  stubBuddies({ status: 200, body: JSON.stringify(BUDDIES) });
  stopMainListening = await host.window("main").listenEvent(
    "start-group-chat",
    (record: EventRecord) => {
      heard.push({ payload: record.payload, pickerOpen: host.windows().includes(PICKER) });
    },
    {},
  );
});

afterEach(() => {
  cleanup();
  installHostBackend(undefined);
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe("the start-group-chat window", () => {
  it("keeps its start language when the main window switches the language", async () => {
    await showPicker();
    try {
      await act(async () => {
        await host.window("main").emitToAllWindows("i18n:changed", { lang: "da", ts: 1 });
        await host.flush();
      });
      expect(host.listenerCount("i18n:changed", PICKER)).toBe(0);
      expect(i18n.language).toBe("en");
      expect(screen.getByRole("button", { name: "Cancel" })).toBeTruthy();
    } finally {
      await i18n.changeLanguage("en");
    }
  });

  it("shows only Loading... until the service answers, then every buddy in the service's order", async () => {
    let answer: (reply: Response) => void = () => undefined;
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (url: string, init: RequestInit = {}) =>
          new Promise<Response>((resolve) => {
            requests.push({
              path: new URL(url).pathname,
              method: init.method ?? "GET",
              auth: new Headers(init.headers).get("Authorization"),
            });
            answer = resolve;
          }),
      ),
    );
    const view = render(
      <TranslationProvider i18n={i18n}>
        <StartGroupChatWindow />
      </TranslationProvider>,
    );
    expect(view.container.textContent).toBe("Loading...");
    await act(async () => answer(new Response(JSON.stringify(BUDDIES), { status: 200 })));
    await screen.findByText("Bob Brown");

    const rows = [...view.container.querySelectorAll("label")].map((row) => row.dataset.userId);
    expect(rows).toEqual(["4", "2", "3"]);
    expect(requests).toEqual([{ path: "/buddies", method: "GET", auth: "Bearer aaa.bbb.ccc" }]);
    // A name is text, never markup.
    expect(screen.getByText("Dave <b>Davis</b>")).toBeTruthy();
    expect(view.container.querySelector("label b")).toBeNull();
    expect(statusLine()).toBe("Select buddies to invite");
  });

  it.each([
    { ticks: [], status: "Select buddies to invite", enabled: false },
    { ticks: ["Bob"], status: "Select at least 2 buddies for a group chat", enabled: false },
    { ticks: ["Bob", "Carol"], status: "2 buddies selected", enabled: true },
    { ticks: ["Bob", "Carol", "Dave"], status: "3 buddies selected", enabled: true },
    {
      ticks: ["Bob", "Carol", "Bob"],
      status: "Select at least 2 buddies for a group chat",
      enabled: false,
    },
  ])(
    "after ticking $ticks: $status, Create enabled $enabled",
    async ({ ticks, status, enabled }) => {
      await showPicker();
      const user = userEvent.setup();
      for (const name of ticks) await user.click(checkbox(name));
      expect(statusLine()).toBe(status);
      expect((createButton() as HTMLButtonElement).disabled).toBe(!enabled);
    },
  );

  it("sends the ids in ticking order, and closes only after the host took the event", async () => {
    await showPicker();
    const user = userEvent.setup();
    for (const name of ["Dave", "Bob", "Carol", "Dave", "Dave"]) await user.click(checkbox(name));
    expect(checkbox("Dave")).toHaveProperty("checked", true);
    await user.click(createButton());
    await settle();
    expect(heard).toEqual([{ payload: { selectedUserIds: [2, 3, 4] }, pickerOpen: true }]);
    expect(host.windows()).toEqual(["main", "group-abc"]);
  });

  it.each([
    [
      "two clicks in one moment",
      async () => {
        act(() => {
          createButton().click();
          createButton().click();
        });
      },
    ],
    [
      "a double click",
      async () => {
        await userEvent.setup().dblClick(createButton());
      },
    ],
  ])("starts one group chat for %s", async (_, clickTwice) => {
    await showPicker();
    const user = userEvent.setup();
    await user.click(checkbox("Bob"));
    await user.click(checkbox("Carol"));
    await clickTwice();
    await settle();
    expect(heard).toHaveLength(1);
    expect(host.windows()).not.toContain(PICKER);
  });

  it("keeps Create disabled and the window open while the emit is under way", async () => {
    await showPicker();
    const emits = holdEmits(host.window(PICKER));
    const user = userEvent.setup();
    await user.click(checkbox("Bob"));
    await user.click(checkbox("Carol"));
    await user.click(createButton());
    await user.click(createButton());
    await settle();
    expect([emits.count(), heard.length]).toEqual([1, 0]);
    expect((createButton() as HTMLButtonElement).disabled).toBe(true);
    expect(host.windows()).toContain(PICKER);

    await act(async () => {
      emits.release();
      await host.flush();
    });
    expect(heard).toEqual([{ payload: { selectedUserIds: [2, 3] }, pickerOpen: true }]);
    expect(host.windows()).not.toContain(PICKER);
  });

  it("stays open with its selection when the emit fails, says so, and Create works again", async () => {
    await showPicker();
    const user = userEvent.setup();
    await user.click(checkbox("Carol"));
    await user.click(checkbox("Bob"));
    host.failOperation("emitToWindow", new Error("bus down"), { once: true });
    await user.click(createButton());
    await settle();
    expect(heard).toEqual([]);
    expect(host.windows()).toContain(PICKER);
    expect(statusLine()).toBe("2 buddies selected");
    expect(screen.getByRole("alert").textContent).toBe("Send failed");
    expect((createButton() as HTMLButtonElement).disabled).toBe(false);

    await user.click(createButton());
    await settle();
    expect(heard).toEqual([{ payload: { selectedUserIds: [3, 2] }, pickerOpen: true }]);
    expect(host.windows()).not.toContain(PICKER);
  });

  it.each<[string, () => void]>([
    ["is closed", () => host.destroyWindow("main")],
    ["does not listen for the choice", () => stopMainListening()],
  ])("stays open and says so when the main window %s", async (_, loseMain) => {
    await showPicker();
    const user = userEvent.setup();
    await user.click(checkbox("Carol"));
    await user.click(checkbox("Bob"));
    loseMain();
    await user.click(createButton());
    await settle();
    expect(host.windows()).toContain(PICKER);
    expect(screen.getByRole("alert").textContent).toBe("Send failed");
    expect((createButton() as HTMLButtonElement).disabled).toBe(false);
  });

  it("closes without an event on Cancel", async () => {
    await showPicker();
    const user = userEvent.setup();
    await user.click(checkbox("Bob"));
    await user.click(checkbox("Carol"));
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await settle();
    expect(heard).toEqual([]);
    expect(host.windows()).toEqual(["main", "group-abc"]);
  });

  it.each([
    ["an empty list", { status: 200, body: "[]" }, false, false],
    ["a failing service", { status: 503, body: "maintenance" }, true, false],
    ["an unreachable service", new TypeError("Failed to fetch"), true, false],
    ["no stored token", { status: 200, body: JSON.stringify(BUDDIES) }, true, true],
  ])("shows No buddies to invite after %s", async (_, reply, logged, noToken) => {
    if (noToken) localStorage.clear();
    stubBuddies(reply);
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const view = render(
      <TranslationProvider i18n={i18n}>
        <StartGroupChatWindow />
      </TranslationProvider>,
    );
    await screen.findByText("No buddies to invite");
    expect(view.container.querySelectorAll("label, input")).toHaveLength(0);
    expect((createButton() as HTMLButtonElement).disabled).toBe(true);
    expect(errors.mock.calls.some(([first]) => first === "Failed to load buddies:")).toBe(logged);
    await waitFor(() => expect(requests).toHaveLength(noToken ? 0 : 1));
  });
});
