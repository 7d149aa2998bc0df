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
  it.each([
    ["/chat?uid=42", "ChatWindow"],
    ["/group-chat?session=s1", "GroupChatWindow"],
    ["/start-group-chat", "StartGroupChatWindow"],
  ])("shows the stand-in of %s's root view", async (address, view) => {
    const root = await loadPage(address);
    const main = root.querySelector("main");
    expect([main?.dataset.view, main?.textContent]).toEqual([view, view]);
  });

  it("shows the main root, which names the product from the lazily loaded shared entry", async () => {
    const root = await loadPage("/index.html");
    expect(root.querySelector("main")?.dataset.view).toBe("MainRoot");
    await waitFor(() => expect(root.textContent).toBe("Nuvik"));
  });
});
