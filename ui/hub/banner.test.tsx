import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { setActiveLanguage } from "../foundation";
import { noteCount } from "./growth";
import { openTestPage, type TestPage } from "../testing";
import { renderHub } from "./testSupport";
import { useErrorRetranslation } from "./useErrorRetranslation";
import { useMainWindowState } from "./useMainWindowState";

let page: TestPage;
beforeEach(() => {
  page = openTestPage();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  setActiveLanguage("en");
  page.close();
});

// The hub with the banner's re-translation, as the main window mounts it.
function renderWithRetranslation() {
  const rendered = renderHook(() => {
    const hub = useMainWindowState(() => undefined);
    useErrorRetranslation(hub, hub.view.language);
    return hub;
  });
  return () => rendered.result.current;
}

const switchTo = (hub: ReturnType<ReturnType<typeof renderWithRetranslation>>, code: "da" | "en") =>
  act(() => {
    setActiveLanguage(code);
    hub.set.setLanguage(code);
  });

describe("the error banner", () => {
  it("shows the user's sentence for an error and keeps its cause", () => {
    const hub = renderHub().hub;
    act(() =>
      hub().notices.showError(new TypeError("Failed to fetch"), { actionKey: "actions.addBuddy" }),
    );
    expect(hub().view.errorText).toBe(
      "Can’t connect to the server to add a buddy. Check your network and try again.",
    );
    act(() => hub().notices.clearError());
    expect([hub().view.errorText, hub().notices.inspect().lastError]).toEqual([null, null]);
  });

  it("translates a showError text again when the language changes", () => {
    const hub = renderWithRetranslation();
    act(() => hub().notices.showError(new TypeError("Failed to fetch")));
    const english = hub().view.errorText;
    switchTo(hub(), "da");
    expect(hub().view.errorText).not.toBe(english);
    switchTo(hub(), "en");
    expect(hub().view.errorText).toBe(english);
  });

  it("keeps a showErrorText text as it is", () => {
    const hub = renderWithRetranslation();
    act(() => hub().notices.showErrorText("Please enter an IM ID (e.g. 483 921 774)"));
    switchTo(hub(), "da");
    expect(hub().view.errorText).toBe("Please enter an IM ID (e.g. 483 921 774)");
    expect(hub().notices.inspect().lastError).toBeNull();
  });
});

describe("the notice", () => {
  it("replaces the first at once and hides 2,000 ms after the second", async () => {
    vi.useFakeTimers();
    const hub = renderHub().hub;
    act(() => hub().notices.showToast("first"));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    act(() => hub().notices.showToast("second"));
    expect(hub().view.toastText).toBe("second");
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(hub().view.toastText).toBe("second");
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect([hub().view.toastText, hub().notices.inspect().toastEndsAt]).toEqual([null, null]);
  });
});

describe("the growth watchers", () => {
  it("ask for attention when a count grows, not at the first or when it shrinks", () => {
    const previous = { current: null as number | null };
    expect([0, 2, 2, 1, 3].map((count) => noteCount(previous, count))).toEqual([
      false,
      true,
      false,
      false,
      true,
    ]);
    expect(previous.current).toBe(3);
  });
});
