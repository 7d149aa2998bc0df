import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { createNotices, type Notices } from "./notices";

let view: { errorText: string | null; toastText: string | null };
let notices: Notices;

beforeEach(() => {
  vi.useFakeTimers();
  view = { errorText: null, toastText: null };
  notices = createNotices({
    set: {
      setErrorText: (text) => void (view.errorText = text as string | null),
      setToastText: (text) => void (view.toastText = text as string | null),
    },
    latest: () => view,
    translate: (key) => (key === "errors.notConnected" ? "Keine Verbindung" : ""),
  });
});

afterEach(() => {
  notices.stop();
  vi.useRealTimers();
});

describe("the banner", () => {
  it("keeps the cause of showError only, for a language change", () => {
    const cause = new Error("Wrong password");
    notices.showError(cause, { actionKey: "actions.login" });
    expect(notices.inspect().lastError).toEqual({
      err: cause,
      opts: { actionKey: "actions.login" },
    });
    view.errorText = "in another language";
    notices.retranslate();
    expect(view.errorText).toBe("Wrong password");
    notices.showErrorText("as given");
    expect(notices.inspect().lastError).toBeNull();
    notices.retranslate();
    expect(view.errorText).toBe("as given");
  });

  it("clears the outage's text once connected again, but not a banner put up since", () => {
    notices.showNotConnected();
    expect(view.errorText).toBe("Keine Verbindung");
    notices.clearNotConnected();
    expect(view.errorText).toBeNull();
    notices.showNotConnected();
    notices.showErrorText("another failure");
    notices.clearNotConnected();
    expect(view.errorText).toBe("another failure");
  });
});

describe("the notice", () => {
  it("is replaced at once and goes 2,000 ms after the last one", () => {
    notices.showToast("first");
    vi.advanceTimersByTime(1_000);
    notices.showToast("second");
    vi.advanceTimersByTime(1_999);
    expect(view.toastText).toBe("second");
    vi.advanceTimersByTime(1);
    expect(view.toastText).toBeNull();
    expect(notices.inspect().toastEndsAt).toBeNull();
  });

  it("stops with the view, its timer cleared", () => {
    notices.showToast("left");
    notices.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(view.toastText).toBe("left");
  });
});
