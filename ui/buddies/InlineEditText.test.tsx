import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { InlineEditText } from "./InlineEditText";

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const TITLE = "Click to edit now playing";

function show(value: string) {
  const onCommit = vi.fn();
  const view = render(
    <InlineEditText
      value={value}
      onCommit={onCommit}
      placeholder="Set now playing…"
      title={TITLE}
      prefix="♫ "
    />,
  );
  return { onCommit, view };
}

const line = () => screen.getByTitle(TITLE);
const field = () => screen.getByRole<HTMLInputElement>("textbox");

function beginEditing(): HTMLInputElement {
  fireEvent.click(line());
  return field();
}

describe("InlineEditText", () => {
  it("shows the value after the prefix, or the placeholder when the value is blank", () => {
    show("Blue in Green");
    expect(line().textContent).toBe("♫ Blue in Green");
    cleanup();
    show("   ");
    expect(line().textContent).toBe("♫ Set now playing…");
    expect(line().style.whiteSpace).toBe("nowrap");
    expect(line().style.textOverflow).toBe("ellipsis");
  });

  it("begins editing with the value in a focused field, all of it selected", () => {
    show("Blue in Green");
    const input = beginEditing();
    expect(input.value).toBe("Blue in Green");
    expect(document.activeElement).toBe(input);
    expect([input.selectionStart, input.selectionEnd]).toEqual([0, "Blue in Green".length]);
  });

  it.each([
    { name: "Enter", typed: "  So What ", end: "enter", commits: ["So What"] },
    { name: "leaving the field", typed: "So What", end: "blur", commits: ["So What"] },
    { name: "Escape", typed: "So What", end: "escape", commits: [] },
    { name: "the same text with blanks", typed: "  Blue in Green  ", end: "enter", commits: [] },
    { name: "the same text, leaving", typed: "Blue in Green", end: "blur", commits: [] },
    { name: "an emptied field", typed: "", end: "enter", commits: [""] },
  ])("$name commits $commits", ({ typed, end, commits }) => {
    const { onCommit } = show("Blue in Green");
    const input = beginEditing();
    fireEvent.change(input, { target: { value: typed } });
    if (end === "enter") fireEvent.keyDown(input, { key: "Enter" });
    if (end === "escape") fireEvent.keyDown(input, { key: "Escape" });
    if (end === "blur") fireEvent.blur(input);
    expect(onCommit.mock.calls.map(([text]) => text as string)).toEqual(commits);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(line().textContent).toBe("♫ Blue in Green");
  });

  it("commits once when the commit itself moves the focus away before the field has gone", () => {
    const other = document.body.appendChild(document.createElement("button"));
    const onCommit = vi.fn(() => other.focus());
    render(
      <InlineEditText value="Blue" onCommit={onCommit} placeholder="" title={TITLE} prefix="" />,
    );
    const input = beginEditing();
    fireEvent.change(input, { target: { value: "So What" } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onCommit.mock.calls).toEqual([["So What"]]);
    other.remove();
  });

  it("does not commit on Escape when the focus then leaves the field", () => {
    const { onCommit } = show("Blue in Green");
    const input = beginEditing();
    fireEvent.change(input, { target: { value: "So What" } });
    fireEvent.keyDown(input, { key: "Escape" });
    fireEvent.blur(input);
    expect(onCommit).not.toHaveBeenCalled();
  });

  it("ignores Enter while an input method is composing", () => {
    const { onCommit } = show("");
    const input = beginEditing();
    fireEvent.change(input, { target: { value: "にほん" } });
    fireEvent.keyDown(input, { key: "Enter", isComposing: true });
    expect(onCommit).not.toHaveBeenCalled();
    expect(field()).toBe(input);
  });

  it("starts a new edit from the current value, not from an abandoned draft", () => {
    const { view } = show("One");
    let input = beginEditing();
    fireEvent.change(input, { target: { value: "abandoned" } });
    fireEvent.keyDown(input, { key: "Escape" });
    view.rerender(
      <InlineEditText value="Two" onCommit={vi.fn()} placeholder="" title={TITLE} prefix="" />,
    );
    input = beginEditing();
    expect(input.value).toBe("Two");
  });
});
