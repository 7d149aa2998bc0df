import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type * as Foundation from "../foundation";
import {
  type EventRecord,
  type HostBackend,
  i18n,
  initI18n,
  installHostBackend,
  NEW_MESSAGE_SOUND_URL,
  TranslationProvider,
  WrappedText,
} from "../foundation";
import {
  createFakeHost,
  type FakeHost,
  installSoundRecorder,
  type SoundRecorder,
} from "../testing";
import { GroupChatWindow } from "./GroupChatWindow";
import { pageNavigation } from "../contract";

// The real text drawing, counted: each line drawn draws its text once.
vi.mock("../foundation", async (importOriginal) => {
  const foundation = await importOriginal<typeof Foundation>();
  return { ...foundation, WrappedText: vi.fn(foundation.WrappedText) };
});

const OWN = "group-abc";
const T0 = new Date(2026, 4, 6, 14, 5).getTime();

let host: FakeHost;
let sounds: SoundRecorder;
let toMain: { event: string; payload: unknown }[];
let hostCalls: string[];
let mainStops: Map<string, () => void>;

// The group window's host, recording the calls the page makes in order.
function recordCalls(backend: HostBackend): HostBackend {
  return {
    ...backend,
    emitToWindow(label, event, payload) {
      hostCalls.push(`emit ${event} to ${label}`);
      return backend.emitToWindow(label, event, payload);
    },
    closeWindow(label) {
      hostCalls.push(`close ${label}`);
      return backend.closeWindow(label);
    },
  };
}

async function openWindow(address = "/group-chat?sessionId=abc&name=Ann%2C%20Bob") {
  history.replaceState(null, "", address);
  const view = render(
    <TranslationProvider i18n={i18n}>
      <GroupChatWindow />
    </TranslationProvider>,
  );
  await act(async () => {
    await host.flush();
  });
  return view;
}

// The main window forwarding a frame, as it does: to the session's window.
async function fromMain(event: string, payload: Record<string, unknown>, label = OWN) {
  await act(async () => {
    await host.window("main").emitToWindow(label, event, payload);
    await host.flush();
  });
}

const message = (msgId: string, ts: number, body = `text ${msgId}`, fromName = "Bob Brown") =>
  fromMain("group:message", { sessionId: "abc", msgId, fromUserId: 2, fromName, body, ts });

const lines = (container: HTMLElement) =>
  [...container.querySelectorAll("[data-line]")].map((line) => line.textContent);

const messageSounds = () =>
  sounds.plays.filter((play) => play.sound === NEW_MESSAGE_SOUND_URL && play.volume > 0).length;

const sendButton = () => screen.getByRole("button", { name: "Send" }) as HTMLButtonElement;
const composer = () => screen.getByPlaceholderText("Type a message…") as HTMLTextAreaElement;

beforeAll(() => {
  initI18n("en");
});

beforeEach(async () => {
  toMain = [];
  hostCalls = [];
  host = createFakeHost({ windows: ["main", "start-group-chat", OWN] });
  installHostBackend(recordCalls(host.window(OWN)));
  sounds = installSoundRecorder();
  localStorage.setItem("im_token", "aaa.bbb.ccc");
  mainStops = new Map();
  for (const event of ["group:send", "group:leave"]) {
    const stop = await host.window("main").listenEvent(
      event,
      (record: EventRecord) => {
        toMain.push({ event: record.event, payload: record.payload });
      },
      {},
    );
    mainStops.set(event, stop);
  }
});

afterEach(() => {
  cleanup();
  installHostBackend(undefined);
  sounds.uninstall();
  localStorage.clear();
  history.replaceState(null, "", "/");
});

describe("the group chat window", () => {
  it("starts empty, listening on its own label, with the audio unlock installed", async () => {
    const view = await openWindow();
    for (const event of ["group:message", "group:participant-joined", "group:participant-left"]) {
      expect(host.listenerCount(event, OWN)).toBe(1);
    }
    expect(view.container.querySelector("main")?.dataset.listening).toBe("true");
    expect(screen.getByRole("heading").textContent).toBe("Ann, Bob");
    expect(view.container.textContent).toContain("0 participants");
    expect(view.container.querySelector("[data-part=participants]")?.textContent).toBe(
      "In chat: ...",
    );
    expect(view.container.textContent).toContain(
      "\u{1F4AC} Group chat \u2013 Active until everyone leaves. History saved.",
    );
    expect(screen.getByText("No messages yet")).toBeTruthy();
    expect(sounds.gestureHandlers().map((handler) => handler.type)).toEqual([
      "pointerdown",
      "keydown",
    ]);
    expect(sendButton().disabled).toBe(true);
  });

  it("keeps its start language when the main window switches the language", async () => {
    await openWindow();
    try {
      await act(async () => {
        await host.window("main").emitToAllWindows("i18n:changed", { lang: "da", ts: T0 });
        await host.flush();
      });
      expect(host.listenerCount("i18n:changed", OWN)).toBe(0);
      expect(i18n.language).toBe("en");
      expect(composer()).toBeTruthy();
    } finally {
      await i18n.changeLanguage("en");
    }
  });

  it("shows a message id once, and sounds for every message event", async () => {
    const view = await openWindow();
    await message("m1", T0, "first");
    await message("m1", T0, "first again");
    await message("m2", T0 + 1000, "second");
    expect(lines(view.container)).toEqual(["Bob Brown · 14:05first", "Bob Brown · 14:05second"]);
    await waitFor(() => expect(messageSounds()).toBe(3));
  });

  it("takes its conversation from the main window only", async () => {
    const view = await openWindow();
    const before = view.container.innerHTML;
    const forged = {
      sessionId: "abc",
      msgId: "f1",
      fromUserId: 2,
      fromName: "Bob",
      body: "x",
      ts: T0,
    };
    await act(async () => {
      const other = host.window("start-group-chat");
      await other.emitToWindow(OWN, "group:message", forged);
      await other.emitToAllWindows("group:participant-joined", {
        sessionId: "abc",
        userId: 9,
        name: "Eve",
      });
      await host.flush();
    });
    expect(view.container.innerHTML).toBe(before);
    expect(messageSounds()).toBe(0);
  });

  it("orders messages by time among participant lines that arrived unsorted", async () => {
    const view = await openWindow();
    await message("m30", T0 + 30_000, "thirty");
    await fromMain("group:participant-joined", {
      sessionId: "abc",
      userId: 3,
      name: "Carol",
      ts: T0 + 5_000,
    });
    await message("m10", T0 + 10_000, "ten");
    await fromMain("group:participant-left", {
      sessionId: "abc",
      userId: 3,
      name: "Carol",
      ts: T0 + 1_000,
    });
    expect(lines(view.container)).toEqual([
      "Carol joined the chat",
      "Bob Brown · 14:05ten",
      "Bob Brown · 14:05thirty",
      "Carol left the chat",
    ]);
    await message("m20", T0 + 20_000, "twenty");
    expect(lines(view.container)).toEqual([
      "Carol left the chat",
      "Carol joined the chat",
      "Bob Brown · 14:05ten",
      "Bob Brown · 14:05twenty",
      "Bob Brown · 14:05thirty",
    ]);
  });

  it("follows who joins and leaves, with the reason of a leave", async () => {
    const view = await openWindow();
    const participants = () =>
      view.container.querySelector("[data-part=participants]")?.textContent;
    const count = () => screen.getByRole("heading").nextElementSibling?.textContent;
    const joined = (userId: number, name: string) =>
      fromMain("group:participant-joined", { sessionId: "abc", userId, name, ts: T0 + userId });
    const left = (userId: number, name: string, reason?: string) =>
      fromMain("group:participant-left", { sessionId: "abc", userId, name, reason, ts: T0 + 9 });

    await joined(2, "Bob Brown");
    expect([count(), participants()]).toEqual(["1 participant", "In chat: Bob Brown"]);
    await joined(3, "Carol Clark");
    await joined(2, "Bob Brown");
    expect([count(), participants()]).toEqual([
      "2 participants",
      "In chat: Bob Brown, Carol Clark",
    ]);
    await left(3, "Carol Clark", "disconnected");
    await left(2, "Bob Brown", "left");
    expect([count(), participants()]).toEqual(["0 participants", "In chat: ..."]);
    await joined(4, "Dave");
    await left(4, "Dave");
    expect(lines(view.container)).toEqual([
      "Bob Brown joined the chat",
      "Carol Clark joined the chat",
      "Bob Brown joined the chat",
      "Carol Clark left the chat (disconnected)",
      "Bob Brown left the chat",
      "Dave joined the chat",
      "Dave left the chat",
    ]);
    expect(messageSounds()).toBe(0);
  });

  it.each([
    ["another session's id, sent to this window", OWN, "xyz"],
    ["this session's id, sent to another window", "group-xyz", "abc"],
  ])("ignores events with %s, their sound included", async (_, label, sessionId) => {
    const view = await openWindow();
    await fromMain("group:message", { sessionId, msgId: "m1", body: "hi", ts: T0 }, label);
    await fromMain("group:participant-joined", { sessionId, userId: 3, name: "C", ts: T0 }, label);
    await fromMain("group:participant-left", { sessionId, userId: 3, name: "C", ts: T0 }, label);
    expect(lines(view.container)).toEqual([]);
    expect(view.container.textContent).toContain("0 participants");
    expect(messageSounds()).toBe(0);
  });

  it("shows bodies and names as text, keeping white space and line breaks", async () => {
    const view = await openWindow("/group-chat?sessionId=abc&name=%3Cimg%20src%3Dx%3E");
    const body = '<img src=x onerror="alert(1)">\n  <b>bold</b> :) https://x.test';
    await message("m1", T0, body, "<i>Eve</i>");
    expect(
      view.container.querySelector("[data-part=lines] img, [data-part=lines] b, a, i"),
    ).toBeNull();
    expect(screen.getByRole("heading").textContent).toBe("<img src=x>");
    const shown = view.container.querySelector("[data-line=message]");
    expect(shown?.lastElementChild?.textContent).toBe(body);
    expect(shown?.querySelector("strong")?.textContent).toBe("<i>Eve</i>");
  });

  it("draws a text too long to lay out whole in parts, keeping all of it", async () => {
    const view = await openWindow();
    const body = `${"x".repeat(15_000)}\n${"y".repeat(15_000)}`;
    await message("m1", T0, body);
    const shown = view.container.querySelector("[data-line=message]")?.lastElementChild;
    expect(shown?.querySelectorAll("[data-text-part]")).toHaveLength(4);
    expect(shown?.textContent).toBe(body);
    await message("m2", T0 + 1, "short");
    expect(view.container.querySelectorAll("[data-text-part]")).toHaveLength(4);
  });

  it("draws only the new line's text when a line joins a long list", async () => {
    await openWindow();
    for (let n = 0; n < 30; n += 1) await message(`m${n}`, T0 + n);
    const drawn = vi.mocked(WrappedText);
    drawn.mockClear();
    await message("m30", T0 + 30);
    expect(drawn.mock.calls.map(([props]) => props.text)).toEqual(["text m30"]);
  });

  it("sends the trimmed draft to all windows and adds no line of its own", async () => {
    const view = await openWindow();
    const user = userEvent.setup();
    await user.type(composer(), "  hello there  ");
    expect(sendButton().disabled).toBe(false);
    await user.click(sendButton());
    await act(async () => {
      await host.flush();
    });
    expect(toMain).toEqual([
      {
        event: "group:send",
        payload: { sessionId: "abc", body: "hello there", clientMsgId: expect.any(String) },
      },
    ]);
    expect(composer().value).toBe("");
    expect(lines(view.container)).toEqual([]);
    expect(screen.getByText("No messages yet")).toBeTruthy();
  });

  it.each([
    { title: "Enter sends", draft: "hi", keys: "{Enter}", sent: ["hi"], left: "" },
    {
      title: "Shift+Enter breaks the line",
      draft: "hi",
      keys: "{Shift>}{Enter}{/Shift}",
      sent: [],
      left: "hi\n",
    },
    {
      title: "Enter on a blank draft does nothing",
      draft: "   ",
      keys: "{Enter}",
      sent: [],
      left: "   ",
    },
    {
      title: "Enter on an empty draft does nothing",
      draft: "",
      keys: "{Enter}",
      sent: [],
      left: "",
    },
  ])("$title", async ({ draft, keys, sent, left }) => {
    await openWindow();
    const user = userEvent.setup();
    await user.click(composer());
    if (draft) await user.keyboard(draft);
    await user.keyboard(keys);
    await act(async () => {
      await host.flush();
    });
    expect(toMain.map(({ payload }) => (payload as { body: string }).body)).toEqual(sent);
    expect(composer().value).toBe(left);
  });

  it("does not send with Enter while an input method is composing", async () => {
    await openWindow();
    const user = userEvent.setup();
    await user.type(composer(), "nihon");
    const notPrevented = fireEvent.keyDown(composer(), { key: "Enter", isComposing: true });
    fireEvent.keyDown(composer(), { key: "Enter", keyCode: 229 });
    await act(async () => {
      await host.flush();
    });
    expect(notPrevented).toBe(true);
    expect(toMain).toEqual([]);
    expect(composer().value).toBe("nihon");
  });

  it("reports a send that the host refused and gives the draft back", async () => {
    await openWindow();
    const user = userEvent.setup();
    await user.type(composer(), " hi ");
    host.failOperation("emitToWindow", new Error("bus down"), { once: true });
    await user.click(sendButton());
    await act(async () => {
      await host.flush();
    });
    expect(screen.getByRole("alert").textContent).toBe("bus down");
    expect(composer().value).toBe(" hi ");
    await user.click(sendButton());
    await act(async () => {
      await host.flush();
    });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(toMain).toHaveLength(1);
  });

  it.each<[string, () => void]>([
    ["is closed", () => host.destroyWindow("main")],
    ["does not listen for messages", () => mainStops.get("group:send")?.()],
  ])(
    "reports a send lost when the main window %s, and gives the draft back",
    async (_, loseMain) => {
      await openWindow();
      const user = userEvent.setup();
      await user.type(composer(), "anyone?");
      loseMain();
      await user.click(sendButton());
      await act(async () => {
        await host.flush();
      });
      expect(screen.getByRole("alert").textContent).toBe("Send failed");
      expect(composer().value).toBe("anyone?");
      expect(toMain).toEqual([]);
    },
  );

  it("emits group:leave, then closes its own window and no other", async () => {
    await openWindow();
    await userEvent.setup().click(screen.getByRole("button", { name: "Leave" }));
    await act(async () => {
      await host.flush();
    });
    expect(hostCalls).toEqual(["emit group:leave to main", `close ${OWN}`]);
    expect(toMain).toEqual([{ event: "group:leave", payload: { sessionId: "abc" } }]);
    expect(host.windows()).toEqual(["main", "start-group-chat"]);
  });

  it("shows the not-logged-in view without a token, whose button goes to /login", async () => {
    localStorage.clear();
    const assign = vi.spyOn(pageNavigation, "assign").mockImplementation(() => undefined);
    await openWindow();
    expect(screen.getByRole("heading").textContent).toBe("Not logged in");
    await userEvent.setup().click(screen.getByRole("button", { name: "log in" }));
    expect(assign).toHaveBeenCalledWith("/login");
  });

  it("turns to the not-logged-in view, sending nothing, when the token went away", async () => {
    await openWindow();
    const user = userEvent.setup();
    await user.type(composer(), "hello");
    localStorage.removeItem("im_token");
    await user.click(sendButton());
    await act(async () => {
      await host.flush();
    });
    expect(screen.getByRole("heading").textContent).toBe("Not logged in");
    expect(toMain).toEqual([]);
  });

  it("is named Group Chat without a name, and hears nothing without a session id", async () => {
    const view = await openWindow("/group-chat?name=");
    expect(screen.getByRole("heading").textContent).toBe("Group Chat");
    await fromMain("group:message", { sessionId: "", msgId: "m1", body: "hi", ts: T0 });
    expect(lines(view.container)).toEqual([]);
    expect(messageSounds()).toBe(0);
  });
});
