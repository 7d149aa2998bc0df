import { act, waitFor } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { RootViewLoaders } from "./foundation/entry";

const roots: Root[] = [];

// Loads the main script as a page at this address would.
async function loadPage(address: string) {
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
  if (started?.type === "return") roots.push(await act(() => started.value));
  const loaders = startPage.mock.calls[0]?.[0];
  if (!loaders) throw new Error("the main script did not start the page");
  return { root, loaders };
}

afterEach(() => {
  act(() => roots.splice(0).forEach((root) => root.unmount()));
  document.body.innerHTML = "";
  history.replaceState(null, "", "/");
  vi.restoreAllMocks();
});

describe("the main script", () => {
  it("starts the page: the root path shows the sign-in screen while no session exists", async () => {
    localStorage.removeItem("im_token");
    const { root } = await loadPage("/index.html");
    await waitFor(() => expect(root.querySelector('[data-view="LoginScreen"]')).not.toBeNull());
  });

  it.each([
    ["/chat?uid=2", "./chat"],
    ["/index.html", "./hub"],
  ])(
    "shows the error panel when the code of the page %s cannot be loaded",
    async (address, folder) => {
      const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
      const failure = new TypeError("Importing a module script failed.");
      vi.doMock(folder, () => Promise.reject(failure));
      try {
        const { root } = await loadPage(address);
        await waitFor(() => expect(root.textContent).toContain("Something went wrong"));
        expect(root.textContent).toBe("Something went wrongPlease restart the app window.");
        expect(log).toHaveBeenCalledWith(expect.stringMatching(/^\[Client ErrorBoundary\] \S/));
      } finally {
        vi.doUnmock(folder);
      }
    },
  );

  it("loads each root view from its own folder, and the main window as the signed-in view", async () => {
    localStorage.removeItem("im_token");
    const { loaders } = await loadPage("/index.html");
    const [chat, group, hub, signin] = await Promise.all([
      import("./chat"),
      import("./group"),
      import("./hub"),
      import("./signin"),
    ]);
    const registered = vi.spyOn(signin, "setSignedInView");
    const expected: Record<keyof RootViewLoaders, unknown> = {
      StartGroupChatWindow: group.StartGroupChatWindow,
      GroupChatWindow: group.GroupChatWindow,
      ChatWindow: chat.ChatWindow,
      MainRoot: signin.MainRoot,
    };
    for (const [name, view] of Object.entries(expected)) {
      expect(await loaders[name as keyof RootViewLoaders](), name).toBe(view);
    }
    expect(registered.mock.calls).toEqual([[hub.MainWindow]]);
  });
});
