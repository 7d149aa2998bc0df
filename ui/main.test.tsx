import { act, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const roots: { unmount(): void }[] = [];

// Loads the main script as a page at this address would.
async function loadPage(address: string): Promise<HTMLElement> {
  history.replaceState(null, "", address);
  const root = document.createElement("div");
  root.id = "root";
  document.body.append(root);
  vi.resetModules();
  const entry = await import("./foundation/entry");
  const startPage = vi.spyOn(entry, "startPage");
  await act(async () => {
    await import("./main");
  });
  const started = startPage.mock.results[0];
  if (started?.type === "return") roots.push(started.value);
  return root;
}

afterEach(() => {
  act(() => roots.splice(0).forEach((root) => root.unmount()));
  document.body.innerHTML = "";
  history.replaceState(null, "", "/");
});

describe("the main script", () => {
  it("starts the page: the root path shows the sign-in screen while no session exists", async () => {
    localStorage.removeItem("im_token");
    const root = await loadPage("/index.html");
    await waitFor(() => expect(root.querySelector('[data-view="LoginScreen"]')).not.toBeNull());
  });
});
