import { cleanup, render, screen } from "@testing-library/react";
import { useEffect, useLayoutEffect } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { ErrorBoundary } from "./ErrorBoundary";
import { withEmojiFont } from "./fonts";

const failure = new Error("view broke");

function FailsInRender(): never {
  throw failure;
}
function FailsInLayoutEffect() {
  useLayoutEffect(() => {
    throw failure;
  });
  return <p>about to fail</p>;
}
function FailsInEffect() {
  useEffect(() => {
    throw failure;
  });
  return <p>about to fail</p>;
}

afterEach(cleanup);

const quietConsole = () => vi.spyOn(console, "error").mockImplementation(() => undefined);

describe("ErrorBoundary", () => {
  it("renders its children unchanged while nothing fails", () => {
    const { container } = render(
      <ErrorBoundary>
        <p>hello</p>
      </ErrorBoundary>,
    );
    expect(container.innerHTML).toBe("<p>hello</p>");
  });

  it.each([
    ["render", FailsInRender],
    ["a layout effect", FailsInLayoutEffect],
    ["an effect", FailsInEffect],
  ])("shows the panel and logs a failure in %s", (_where, View) => {
    const log = quietConsole();
    render(
      <ErrorBoundary>
        <View />
      </ErrorBoundary>,
    );
    expect(screen.getByText("Something went wrong")).toBeTruthy();
    expect(screen.getByText("Please restart the app window.")).toBeTruthy();
    expect(screen.queryByText("about to fail")).toBeNull();
    expect(log).toHaveBeenCalledWith("[Client ErrorBoundary]", failure);
  });

  it("keeps the panel when the tree would render again", () => {
    quietConsole();
    const { rerender } = render(
      <ErrorBoundary>
        <FailsInRender />
      </ErrorBoundary>,
    );
    rerender(
      <ErrorBoundary>
        <p>healthy again</p>
      </ErrorBoundary>,
    );
    expect(screen.queryByText("healthy again")).toBeNull();
    expect(screen.getByText("Something went wrong")).toBeTruthy();
  });

  it("draws the panel as a centred card over the whole window", () => {
    quietConsole();
    render(
      <ErrorBoundary>
        <FailsInRender />
      </ErrorBoundary>,
    );
    const title = screen.getByText("Something went wrong");
    const hint = screen.getByText("Please restart the app window.");
    const card = title.parentElement as HTMLElement;
    const page = card.parentElement as HTMLElement;
    expect(page.style).toMatchObject({
      minHeight: "100vh",
      display: "flex",
      alignItems: "center",
      justifyContent: "center",
      padding: "16px",
      fontFamily: withEmojiFont("system-ui"),
    });
    expect(page.style.background).toMatch(/^(#f0f4ff|rgb\(240, 244, 255\))$/);
    expect(card.style).toMatchObject({
      maxWidth: "420px",
      width: "100%",
      borderRadius: "10px",
      padding: "16px",
      boxShadow: "0 8px 24px rgba(0,0,0,0.12)",
    });
    expect(card.style.border).toMatch(/^1px solid (#cfd8ea|rgb\(207, 216, 234\))$/);
    expect(title.style).toMatchObject({ fontWeight: "700", marginBottom: "8px" });
    expect(hint.style).toMatchObject({ fontSize: "14px", marginBottom: "12px" });
    expect(hint.style.color).toMatch(/^(#374151|rgb\(55, 65, 81\))$/);
  });
});
