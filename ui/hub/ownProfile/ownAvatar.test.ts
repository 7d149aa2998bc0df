import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import {
  type ObjectUrls,
  openTestPage,
  pictureBytes,
  pictureDataUrl,
  pngFile,
  recordObjectUrls,
  SETTINGS_FILE,
  settle,
  startTestService,
  type TestPage,
  type TestService,
} from "../../testing";
import { type MountedHub, mountHub, withMainWindowSocket } from "../testSupport";
import { type OwnProfile, toUserErrorMessage } from "../../service";
import {
  AVATAR_MAX_BYTES,
  avatarFileProblem,
  blobToDataUrl,
  loadMyAvatar,
  pickDefaultAvatar,
  uploadAvatar,
} from "./ownAvatar";

const ALICE: OwnProfile = { userId: 1, displayName: "Alice Adams", imId: "123 456 789" };

let service: TestService;
let page: TestPage;
let urls: ObjectUrls;
let announced: unknown[];

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});
beforeEach(async () => {
  service.reset();
  page = openTestPage();
  service.signIn(1);
  urls = recordObjectUrls();
  announced = [];
  // Another window hears what is announced to all of them.
  page.host.openWindow("chat-2");
  await page.host
    .window("chat-2")
    .listenEvent("auth:required", (record) => announced.push(record.payload), {});
});
afterEach(() => {
  cleanup();
  page.close();
});

const cachedAvatar = (hub: MountedHub["hub"]) =>
  hub().settings.current().profile.cachedAvatarDataUrl;

describe("avatarFileProblem", () => {
  it.each([
    { type: "image/png", size: AVATAR_MAX_BYTES, problem: undefined },
    { type: "image/jpeg", size: 1, problem: undefined },
    { type: "image/png", size: AVATAR_MAX_BYTES + 1, problem: "Avatar file too large (max 2MB)" },
    { type: "image/gif", size: 10, problem: "Avatar must be a PNG or JPEG" },
    { type: "image/gif", size: AVATAR_MAX_BYTES + 1, problem: "Avatar must be a PNG or JPEG" },
    { type: "", size: 10, problem: "Avatar must be a PNG or JPEG" },
    { type: "image/svg+xml", size: 10, problem: "Avatar must be a PNG or JPEG" },
  ])("$type of $size bytes: $problem", ({ type, size, problem }) => {
    expect(avatarFileProblem({ type, size })).toBe(problem);
  });

  it("allows exactly 2 MiB", () => {
    expect(AVATAR_MAX_BYTES).toBe(2_097_152);
  });
});

describe("uploadAvatar", () => {
  it.each([
    { name: "a GIF", file: () => pngFile(100, "a.gif", "image/gif") },
    { name: "a file without a type", file: () => pngFile(100, "a", "") },
    { name: "a PNG of 2,097,153 bytes", file: () => pngFile(2_097_153) },
  ])("refuses $name before anything is sent", async ({ file }) => {
    const fetches = vi.spyOn(globalThis, "fetch");
    const { hub } = mountHub({ me: ALICE });
    const chosen = file();
    await act(() => uploadAvatar(hub(), chosen));
    expect(hub().view.errorText).toBe(avatarFileProblem(chosen));
    expect(fetches).not.toHaveBeenCalled();
    expect(service.requests()).toEqual([]);
  });

  it("sends a PNG of 2,097,152 bytes, reloads the avatar and ends showing the file itself", async () => {
    const { hub } = mountHub({ me: ALICE });
    const file = pngFile(2_097_152);
    await act(() => uploadAvatar(hub(), file));
    expect(service.requests()).toEqual(["PUT /me/avatar -> 200", "GET /users/1/avatar -> 200"]);
    const stored = service.service.control.userByEmail("alice@example.com");
    expect(stored?.avatarVersion).toBeGreaterThan(1);
    const dataUrl = await blobToDataUrl(file);
    expect(dataUrl.startsWith("data:image/png;base64,")).toBe(true);
    expect(hub().view.errorText).toBeNull();
    expect(hub().view.avatarSrc).toBe(dataUrl);
    expect(cachedAvatar(hub)).toBe(dataUrl);
    await settle(450);
    const file2 = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "{}") as {
      profile?: { cachedAvatarDataUrl?: string };
    };
    expect(file2.profile?.cachedAvatarDataUrl).toBe(dataUrl);
  });

  it("still shows and caches the uploaded file while the own profile is not loaded", async () => {
    const { hub } = mountHub({ me: null });
    const file = pngFile(64);
    await act(() => uploadAvatar(hub(), file));
    expect(service.requests()).toEqual(["PUT /me/avatar -> 200"]);
    expect(hub().view.avatarSrc).toBe(await blobToDataUrl(file));
    expect(cachedAvatar(hub)).toBe(hub().view.avatarSrc);
  });

  it("uploads a picture too large to decode but shows and caches it no more than its load", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { hub } = mountHub({ me: ALICE });
    await act(() => loadMyAvatar(hub(), 1));
    const [shown, cached] = [hub().view.avatarSrc, cachedAvatar(hub)];
    const bomb = new File([pictureBytes(5000, 5000)], "big.png", { type: "image/png" });
    expect(bomb.size).toBeLessThan(AVATAR_MAX_BYTES);
    await act(() => uploadAvatar(hub(), bomb));
    expect(service.requests().slice(-2)).toEqual([
      "PUT /me/avatar -> 200",
      "GET /users/1/avatar -> 200",
    ]);
    expect(hub().view.errorText).toBeNull();
    expect(hub().view.avatarSrc).toBe(shown);
    expect(cachedAvatar(hub)).toBe(cached);
    expect(warn).toHaveBeenCalledWith("uploadAvatar: picture refused, not shown");
  });

  it("shows the missing token and sends nothing", async () => {
    const { hub } = mountHub({ me: ALICE });
    localStorage.removeItem("im_token");
    await act(() => uploadAvatar(hub(), pngFile(64)));
    expect(hub().view.errorText).toBe("Missing token (not logged in?)");
    expect(service.requests()).toEqual([]);
  });

  it.each([
    { status: 401, body: "bad token", reasons: [{ reason: "http 401 /me/avatar" }] },
    { status: 413, body: "avatar file too large (max 2 MiB)", reasons: [] },
    { status: 500, body: "", reasons: [] },
  ])("a refusal with $status shows the failure and keeps the avatar", async (refusal) => {
    const { hub } = mountHub({ me: ALICE });
    act(() => hub().profile.showPicture("blob:nuvik/before"));
    service.service.control.forceResponse({ path: "/me/avatar", ...refusal, times: 1 });
    await act(() => uploadAvatar(hub(), pngFile(64)));
    await page.host.flush();
    const failure = new Error(`upload failed: ${refusal.status} ${refusal.body}`.trimEnd());
    expect(hub().view.errorText).toBe(
      toUserErrorMessage(failure, { actionKey: "actions.uploadAvatar" }),
    );
    expect(hub().notices.inspect().lastError?.opts).toEqual({ actionKey: "actions.uploadAvatar" });
    expect(hub().view.avatarSrc).toBe("blob:nuvik/before");
    expect(announced).toEqual(refusal.reasons);
  });
});

describe("loadMyAvatar", () => {
  it("shows the avatar from an object URL, releases the one before and caches a data URL", async () => {
    const { hub } = mountHub({ me: ALICE });
    await act(() => loadMyAvatar(hub(), 1));
    expect(urls.made).toEqual([{ url: "blob:nuvik/1", type: "image/png" }]);
    expect(hub().view.avatarSrc).toBe("blob:nuvik/1");
    expect(hub().profile.inspect().avatarObjectUrl).toBe("blob:nuvik/1");
    expect(cachedAvatar(hub).startsWith("data:image/png;base64,iVBORw0KGgo")).toBe(true);

    await act(() => loadMyAvatar(hub(), 1));
    expect(urls.revoked).toEqual(["blob:nuvik/1"]);
    expect(hub().view.avatarSrc).toBe("blob:nuvik/2");
    expect(service.requests()).toEqual([
      "GET /users/1/avatar -> 200",
      "GET /users/1/avatar -> 200",
    ]);
  });

  it.each(["application/octet-stream", "text/plain", "image/x-unknown"])(
    "shows and caches a PNG that came as %j with the type of its signature",
    async (contentType) => {
      const { hub } = mountHub({ me: ALICE });
      service.service.control.forceResponse({
        path: "/users/1/avatar",
        status: 200,
        bodyBase64: Buffer.from(pictureBytes()).toString("base64"),
        contentType,
        times: 1,
      });
      await act(() => loadMyAvatar(hub(), 1));
      expect(urls.made).toEqual([{ url: "blob:nuvik/1", type: "image/png" }]);
      expect(hub().view.avatarSrc).toBe("blob:nuvik/1");
      expect(cachedAvatar(hub)).toBe(pictureDataUrl());
    },
  );

  it("announces a 401 with its path, logs it and keeps the image it had", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { hub } = mountHub({ me: ALICE });
    act(() => hub().profile.showPicture("data:image/png;base64,AAAA"));
    service.service.control.forceResponse({ path: "/users/1/avatar", status: 401, times: 1 });
    await act(() => loadMyAvatar(hub(), 1));
    await page.host.flush();
    expect(announced).toEqual([{ reason: "http 401 /users/1/avatar" }]);
    expect(warn).toHaveBeenCalledWith(
      "loadMyAvatar failed",
      401,
      `${service.service.url}/users/1/avatar`,
    );
    expect(hub().view.avatarSrc).toBe("data:image/png;base64,AAAA");
    expect(urls.made).toEqual([]);
  });

  it("announces nothing for a 401 of a token that another sign-in has replaced meanwhile", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { hub } = mountHub({ me: ALICE });
    service.service.control.delayRoute({ path: "/users/1/avatar", ms: 100, times: 1 });
    service.service.control.forceResponse({ path: "/users/1/avatar", status: 401, times: 1 });
    const loading = loadMyAvatar(hub(), 1);
    service.signIn(1);
    await act(() => loading);
    await page.host.flush();
    expect(announced).toEqual([]);
  });

  it.each([
    { name: "without a token", token: false, userId: 1 },
    { name: "for a user id that is not one", token: true, userId: 1.5 },
    { name: "for the id 0", token: true, userId: 0 },
  ])("asks for nothing $name", async ({ token, userId }) => {
    const { hub } = mountHub({ me: ALICE });
    if (!token) localStorage.removeItem("im_token");
    await act(() => loadMyAvatar(hub(), userId));
    expect(service.requests()).toEqual([]);
  });

  it("logs a missing avatar and announces nothing", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    service.signIn(4);
    const { hub } = mountHub({ me: { userId: 4, displayName: "Dave Davis", imId: "456 789 123" } });
    await act(() => loadMyAvatar(hub(), 4));
    await page.host.flush();
    expect(warn).toHaveBeenCalledWith("loadMyAvatar failed", 404, expect.any(String));
    expect(announced).toEqual([]);
    expect(hub().view.avatarSrc).toBe("");
  });

  it("keeps the image and the cached copy it had for a picture too large to decode", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { hub } = mountHub({ me: ALICE });
    await act(() => loadMyAvatar(hub(), 1));
    const cached = cachedAvatar(hub);
    const put = await fetch(`${service.service.url}/me/avatar`, {
      method: "PUT",
      headers: {
        Authorization: `Bearer ${localStorage.getItem("im_token") ?? ""}`,
        "Content-Type": "image/png",
      },
      body: pictureBytes(20_000, 20_000),
    });
    expect(put.status).toBe(200);
    await act(() => loadMyAvatar(hub(), 1));
    expect(warn).toHaveBeenCalledWith(
      "loadMyAvatar failed",
      "picture refused",
      `${service.service.url}/users/1/avatar`,
    );
    expect(hub().view.avatarSrc).toBe("blob:nuvik/1");
    expect([urls.made.length, urls.revoked]).toEqual([1, []]);
    expect(cachedAvatar(hub)).toBe(cached);
  });

  it("leaves no object URL behind once the view has gone", async () => {
    const { hub } = mountHub({ me: ALICE });
    service.service.control.delayRoute({ path: "/users/1/avatar", ms: 80, times: 1 });
    const loading = loadMyAvatar(hub(), 1);
    hub().profile.stop();
    await act(() => loading);
    expect(urls.made).toEqual([]);
  });
});

describe("pickDefaultAvatar", () => {
  it("sets the default avatar and shows it once reloaded", async () => {
    const { hub } = mountHub({ me: ALICE });
    act(() => hub().notices.showErrorText("old"));
    await act(() => pickDefaultAvatar(hub(), "grape"));
    expect(service.requests()).toEqual([
      "PUT /me/avatar/default -> 200",
      "GET /users/1/avatar -> 200",
    ]);
    expect(hub().view.errorText).toBeNull();
    expect(hub().view.avatarSrc).toBe("blob:nuvik/1");
  });

  it("shows a refusal with the change-avatar action and keeps the avatar", async () => {
    const { hub } = mountHub({ me: ALICE });
    await act(() => pickDefaultAvatar(hub(), "nope"));
    expect(service.requests().filter((line) => line.includes("GET"))).toEqual([]);
    expect(hub().view.errorText).toBe(
      toUserErrorMessage(new Error("404 unknown default avatar"), {
        actionKey: "actions.changeAvatar",
      }),
    );
    expect(hub().view.avatarSrc).toBe("");
  });

  it("loads nothing while the own profile is not loaded", async () => {
    const { hub } = mountHub({ me: null });
    await act(() => pickDefaultAvatar(hub(), "grape"));
    await waitFor(() => expect(service.requests()).toEqual(["PUT /me/avatar/default -> 200"]));
  });
});
