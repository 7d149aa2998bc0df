import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { dispatchFrame } from "./frames/dispatch";
import { PRESENCE_FALLBACK_MS } from "../hubCore";
import { teardown } from "./teardown";
import { openTestPage, type TestPage } from "../testing";
import { useMainWindowState } from "./useMainWindowState";

const FAKE = [
  "setTimeout",
  "clearTimeout",
  "setInterval",
  "clearInterval",
  "requestAnimationFrame",
  "cancelAnimationFrame",
] as const;

let page: TestPage;
let heard: { window: string; payload: unknown }[];
let logs: unknown[][];

beforeEach(async () => {
  page = openTestPage();
  heard = [];
  logs = [];
  vi.spyOn(console, "log").mockImplementation((...args: unknown[]) => {
    logs.push(args);
  });
  for (const label of ["chat-2", "chat-3"]) {
    page.host.openWindow(label);
    await page.host
      .window(label)
      .listenEvent(
        "presence:update",
        (record) => heard.push({ window: label, payload: record.payload }),
        {
          target: label,
        },
      );
  }
  vi.useFakeTimers({ toFake: [...FAKE] });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  page.close();
});

// The main window's state, counting its renders.
function renderCountedHub() {
  let renders = 0;
  const { result, unmount } = renderHook(() => {
    renders += 1;
    return useMainWindowState(() => undefined);
  });
  return { hub: () => result.current, renders: () => renders, unmount };
}

const update = (userId: number, state: string, note = "") =>
  JSON.stringify({ type: "PRESENCE_UPDATE", data: { userId, state, note, device: "web" } });
const entry = (state: string, note = "") => ({
  state,
  note,
  nowPlaying: "",
  avatarVersion: 0,
  device: "web",
});
const logged = (text: string) => logs.filter(([first]) => first === text);
const received = () =>
  logs
    .map(([first]) => String(first))
    .filter((line) => line.startsWith("[Desktop] Received presence update"));

describe("presence updates, drawn once per animation frame", () => {
  it("draws several frames of one animation frame in one render, the last of a user winning", async () => {
    const { hub, renders } = renderCountedHub();
    const before = renders();
    act(() => {
      dispatchFrame(hub(), update(2, "away", "lunch"));
      dispatchFrame(hub(), update(3, "busy"));
      dispatchFrame(hub(), update(2, "online", "back"));
    });
    await act(() => page.host.flush());

    // Per frame at once: the mirror, the log lines and the forward to the chat window, in order.
    expect(renders()).toBe(before);
    expect(hub().view.presence.size).toBe(0);
    expect([...hub().presence.current()]).toEqual([
      [2, entry("online", "back")],
      [3, entry("busy")],
    ]);
    expect(received()).toEqual([
      "[Desktop] Received presence update: user=2, state=away, device=web",
      "[Desktop] Received presence update: user=3, state=busy, device=web",
      "[Desktop] Received presence update: user=2, state=online, device=web",
    ]);
    expect(
      heard.map(({ window, payload }) => [window, (payload as { state: string }).state]),
    ).toEqual([
      ["chat-2", "away"],
      ["chat-3", "busy"],
      ["chat-2", "online"],
    ]);
    expect(logged("[Desktop] Full presence state:")).toEqual([]);

    act(() => vi.advanceTimersToNextFrame());
    expect(renders()).toBe(before + 1);
    expect([...hub().view.presence]).toEqual([
      [2, entry("online", "back")],
      [3, entry("busy")],
    ]);
    expect(hub().presence.current()).toBe(hub().view.presence);
    expect(logged("[Desktop] Full presence state:")).toEqual([
      ["[Desktop] Full presence state:", hub().view.presence],
    ]);
  });

  it("draws after the fallback time when the window gets no animation frame", () => {
    vi.spyOn(window, "requestAnimationFrame").mockReturnValue(1);
    const { hub, renders } = renderCountedHub();
    const before = renders();
    act(() => dispatchFrame(hub(), update(3, "away")));
    act(() => vi.advanceTimersByTime(PRESENCE_FALLBACK_MS - 1));
    expect(renders()).toBe(before);
    act(() => vi.advanceTimersByTime(1));
    expect(renders()).toBe(before + 1);
    expect(hub().view.presence.get(3)).toEqual(entry("away"));
  });

  it("keeps a frame that comes between the drawing and its render in the mirror", () => {
    const { hub } = renderCountedHub();
    act(() => {
      dispatchFrame(hub(), update(2, "away"));
      vi.advanceTimersToNextFrame();
      dispatchFrame(hub(), update(3, "busy"));
    });
    expect([...hub().view.presence.keys()]).toEqual([2]);
    expect([...hub().presence.current().keys()]).toEqual([2, 3]);

    act(() => vi.advanceTimersToNextFrame());
    expect([...hub().view.presence.keys()]).toEqual([2, 3]);
    expect(hub().presence.current()).toBe(hub().view.presence);
  });

  it("draws nothing more once the window is torn down", () => {
    const { hub, renders } = renderCountedHub();
    act(() => dispatchFrame(hub(), update(2, "away")));
    const before = renders();
    teardown(hub());
    act(() => vi.advanceTimersByTime(PRESENCE_FALLBACK_MS));
    expect(renders()).toBe(before);
    expect(logged("[Desktop] Full presence state:")).toEqual([]);
  });
});
