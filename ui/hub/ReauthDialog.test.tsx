import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { i18n, initI18n, setActiveLanguage, TranslationProvider } from "../foundation";
import { AddBuddyDialog } from "../buddies";
import { ReauthDialog, type ReauthDialogProps } from "./ReauthDialog";

beforeAll(() => {
  initI18n("en");
  setActiveLanguage("en");
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function dialog(props: Partial<ReauthDialogProps> = {}) {
  const handlers = {
    onEmailChange: vi.fn(),
    onPasswordChange: vi.fn(),
    onSubmit: vi.fn(),
    onLogout: vi.fn(),
  };
  const all: ReauthDialogProps = {
    open: true,
    email: "alice@example.com",
    password: "secret",
    loading: false,
    reason: "http 401 /buddies",
    error: "",
    ...handlers,
    ...props,
  };
  const view = render(
    <TranslationProvider i18n={i18n}>
      <ReauthDialog {...all} />
    </TranslationProvider>,
  );
  const rerender = (changes: Partial<ReauthDialogProps>) =>
    view.rerender(
      <TranslationProvider i18n={i18n}>
        <ReauthDialog {...all} {...changes} />
      </TranslationProvider>,
    );
  return { ...handlers, rerender };
}

const emailField = () => screen.getByLabelText<HTMLInputElement>("Email");
const passwordField = () => screen.getByLabelText<HTMLInputElement>("Password");
const submit = () => screen.getByRole<HTMLButtonElement>("button", { name: /^Log(ging)? in/ });
const logout = () => screen.getByRole<HTMLButtonElement>("button", { name: "Log out" });

describe("ReauthDialog", () => {
  it("draws nothing while closed", () => {
    dialog({ open: false });
    expect(document.body.textContent).toBe("");
  });

  it("shows its texts, the fields as given and the reason", () => {
    dialog();
    expect(screen.getByText("Session expired")).toBeTruthy();
    expect(screen.getByText("Please log in again to continue.")).toBeTruthy();
    expect(screen.getByText("Reason: http 401 /buddies")).toBeTruthy();
    expect(emailField().value).toBe("alice@example.com");
    expect(emailField().autocomplete).toBe("username");
    expect(emailField().getAttribute("dir")).toBe("auto");
    expect(emailField().placeholder).toContain("@");
    expect(passwordField().value).toBe("secret");
    expect(passwordField().type).toBe("password");
    expect(passwordField().autocomplete).toBe("current-password");
    expect(screen.queryByRole("alert")).toBeNull();
    const overlay = document.querySelector<HTMLElement>("[data-view=ReauthDialog]");
    expect(overlay?.style.zIndex).toBe("10000");
    expect(overlay?.style.background).toBe("rgba(0, 0, 0, 0.45)");
  });

  it("leaves out the reason line without a reason and shows the error box with an error", () => {
    dialog({ reason: "", error: "You don’t have access (log in again and try)." });
    expect(screen.queryByText(/^Reason:/)).toBeNull();
    const box = screen.getByRole("alert");
    expect(box.textContent).toBe("You don’t have access (log in again and try).");
    expect(box.style.background).toBe("rgb(255, 236, 236)");
  });

  it("hands typing on", () => {
    const { onEmailChange, onPasswordChange } = dialog({ email: "", password: "" });
    fireEvent.change(emailField(), { target: { value: "bob@example.com" } });
    fireEvent.change(passwordField(), { target: { value: "pw" } });
    expect(onEmailChange).toHaveBeenCalledWith("bob@example.com");
    expect(onPasswordChange).toHaveBeenCalledWith("pw");
  });

  it.each([
    { email: "alice@example.com", password: "secret", loading: false, enabled: true },
    { email: "   ", password: "secret", loading: false, enabled: false },
    { email: "alice@example.com", password: "", loading: false, enabled: false },
    { email: "alice@example.com", password: "secret", loading: true, enabled: false },
  ])(
    "enables the log-in for '$email' / '$password' while loading=$loading: $enabled",
    ({ email, password, loading, enabled }) => {
      const { onSubmit } = dialog({ email, password, loading });
      expect(submit().disabled).toBe(!enabled);
      fireEvent.click(submit());
      expect(onSubmit).toHaveBeenCalledTimes(enabled ? 1 : 0);
    },
  );

  it("is busy while loading: fields and log-out disabled, the button says so", () => {
    dialog({ loading: true });
    expect(submit().textContent).toBe("Logging in…");
    expect(submit().style.opacity).toBe("0.75");
    expect(emailField().disabled).toBe(true);
    expect(passwordField().disabled).toBe(true);
    expect(logout().disabled).toBe(true);
  });

  it("submits with Enter in the password field, never while composing", () => {
    const { onSubmit } = dialog();
    fireEvent.keyDown(passwordField(), { key: "Enter", isComposing: true });
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(passwordField(), { key: "Enter" });
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("ends only by logging in or out: the overlay and Escape do nothing", () => {
    const { onLogout, onSubmit } = dialog();
    const overlay = document.querySelector("[data-view=ReauthDialog]") as Element;
    fireEvent.mouseDown(overlay);
    fireEvent.click(overlay);
    fireEvent.keyDown(passwordField(), { key: "Escape" });
    expect(onLogout).not.toHaveBeenCalled();
    expect(onSubmit).not.toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: "X" })).toBeNull();
    fireEvent.click(logout());
    expect(onLogout).toHaveBeenCalledTimes(1);
  });

  it("keeps Escape from the dialog it opened over", () => {
    const closeAddBuddy = vi.fn();
    render(
      <TranslationProvider i18n={i18n}>
        <AddBuddyDialog
          open
          value=""
          onChange={vi.fn()}
          onClose={closeAddBuddy}
          onSubmit={vi.fn()}
        />
      </TranslationProvider>,
    );
    const { rerender } = dialog({ open: false });
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(closeAddBuddy).toHaveBeenCalledTimes(1);
    rerender({ open: true });
    fireEvent.keyDown(passwordField(), { key: "Escape" });
    expect(closeAddBuddy).toHaveBeenCalledTimes(1);
  });

  it("puts the focus into the password field at every opening, from a 0 ms timer", () => {
    vi.useFakeTimers();
    const { rerender } = dialog({ open: false });
    rerender({ open: true });
    expect(document.activeElement).not.toBe(passwordField());
    act(() => vi.advanceTimersByTime(0));
    expect(document.activeElement).toBe(passwordField());

    emailField().focus();
    rerender({ open: false });
    rerender({ open: true });
    act(() => vi.advanceTimersByTime(0));
    expect(document.activeElement).toBe(passwordField());
  });

  it("drops the focus timer when the dialog closes first", () => {
    vi.useFakeTimers();
    const focus = vi.spyOn(HTMLInputElement.prototype, "focus");
    const { rerender } = dialog({ open: false });
    rerender({ open: true });
    rerender({ open: false });
    act(() => vi.advanceTimersByTime(10));
    expect(focus).not.toHaveBeenCalled();
  });

  it("shows its texts in Danish", () => {
    setActiveLanguage("da");
    try {
      dialog({ loading: true });
      expect(screen.getByText("Session udløbet")).toBeTruthy();
      expect(screen.getByText("Årsag: http 401 /buddies")).toBeTruthy();
      expect(screen.getByText("Logger ind…")).toBeTruthy();
    } finally {
      setActiveLanguage("en");
    }
  });
});
