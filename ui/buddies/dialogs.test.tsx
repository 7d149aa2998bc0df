import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { i18n, initI18n, setActiveLanguage, TranslationProvider } from "../foundation";
import type { PendingRequest } from "../service";
import { AddBuddyDialog } from "./AddBuddyDialog";
import { PendingRequestsDialog } from "./PendingRequestsDialog";

beforeAll(() => {
  initI18n("en");
  setActiveLanguage("en");
});
afterEach(cleanup);

const show = (node: ReactNode) =>
  render(<TranslationProvider i18n={i18n}>{node}</TranslationProvider>);
const backdrop = (name: string) => document.querySelector(`[data-backdrop=${name}]`) as Element;

describe("AddBuddyDialog", () => {
  const open = () => {
    const handlers = { onChange: vi.fn(), onClose: vi.fn(), onSubmit: vi.fn() };
    show(<AddBuddyDialog open value="123" {...handlers} />);
    return handlers;
  };

  it("shows nothing while closed", () => {
    show(
      <AddBuddyDialog
        open={false}
        value=""
        onChange={vi.fn()}
        onClose={vi.fn()}
        onSubmit={vi.fn()}
      />,
    );
    expect(document.body.textContent).toBe("");
  });

  it("shows its texts and a focused field with the value", () => {
    open();
    expect(screen.getByText("Add buddy")).toBeTruthy();
    expect(screen.getByText("Enter their IM ID (format: XXX XXX XXX)")).toBeTruthy();
    const field = screen.getByPlaceholderText<HTMLInputElement>("483 921 774");
    expect(field.value).toBe("123");
    expect(document.activeElement).toBe(field);
  });

  it("hands every edit on, and submits with Enter or the button, never while composing", () => {
    const { onChange, onSubmit } = open();
    const field = screen.getByPlaceholderText("483 921 774");
    fireEvent.change(field, { target: { value: "1234" } });
    expect(onChange).toHaveBeenCalledWith("1234");
    fireEvent.keyDown(field, { key: "Enter", isComposing: true });
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.click(screen.getByRole("button", { name: "Send request" }));
    expect(onSubmit).toHaveBeenCalledTimes(2);
  });

  it("closes on Cancel and on a press on the backdrop, not on one inside", () => {
    const { onClose } = open();
    fireEvent.mouseDown(screen.getByPlaceholderText("483 921 774"));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(backdrop("add-buddy"));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});

describe("PendingRequestsDialog", () => {
  const requests: PendingRequest[] = [
    { userId: 4, displayName: "Dave Davis", imId: "456 789 123" },
    { userId: 2, displayName: "Bob Brown", imId: "234 567 891" },
  ];
  const open = (pending: PendingRequest[] = requests) => {
    const handlers = { onClose: vi.fn(), onAccept: vi.fn(), onDecline: vi.fn() };
    show(<PendingRequestsDialog open pending={pending} {...handlers} />);
    return handlers;
  };

  it("says so when there are no requests", () => {
    open([]);
    expect(screen.getByText("Pending requests")).toBeTruthy();
    expect(screen.getByText("No pending requests.")).toBeTruthy();
  });

  it("lists the requests in the service's order, each with accept and decline", () => {
    const { onAccept, onDecline } = open();
    const rows = [...document.querySelectorAll("[data-user-id]")];
    expect(rows.map((row) => row.textContent)).toEqual([
      "Dave Davis456 789 123AcceptDecline",
      "Bob Brown234 567 891AcceptDecline",
    ]);
    fireEvent.click(screen.getAllByRole("button", { name: "Accept" })[1] as HTMLElement);
    fireEvent.click(screen.getAllByRole("button", { name: "Decline" })[0] as HTMLElement);
    expect(onAccept).toHaveBeenCalledWith(2);
    expect(onDecline).toHaveBeenCalledWith(4);
  });

  it("closes with its button and on a press on the backdrop itself only", () => {
    const { onClose } = open();
    fireEvent.mouseDown(screen.getByText("Dave Davis"));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(backdrop("pending"));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
