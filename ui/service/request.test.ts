// @vitest-environment node
// Node's own fetch and FormData: jsdom's FormData cannot be sent by Node's fetch.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { initI18n, setPlatformAdapter, type PlatformAdapter } from "../foundation";
import { setHttpBaseForTests } from "./config";
import { toUserErrorMessage } from "./errors";
import { announceAuthRequired, authFetch, ensureOk, readErrorBody } from "./request";
import { setToken } from "./token";
import { startTestService, type TestService } from "./testSupport";
import { type EmittedEvent, installLocalStorage, installRecordingPlatform } from "../testing";
let stand: TestService;
let emitted: EmittedEvent[];
let alice: string;
let bob: string;

function sentHeaders(spy: { mock: { calls: unknown[][] } }, call = 0): Headers {
  const init = spy.mock.calls[call]?.[1] as RequestInit | undefined;
  return new Headers(init?.headers);
}

beforeAll(async () => {
  installLocalStorage();
  stand = await startTestService();
  alice = stand.service.control.issueToken(1);
  bob = stand.service.control.issueToken(2);
});

afterAll(async () => {
  await stand.stop();
});

beforeEach(() => {
  installLocalStorage();
  emitted = installRecordingPlatform();
  stand.service.control.reset();
  setHttpBaseForTests(stand.service.url);
});

describe("authFetch headers", () => {
  const form = () => {
    const data = new FormData();
    data.append("file", new File(["hello"], "hello.txt", { type: "text/plain" }));
    return data;
  };
  it.each<[string, string, () => RequestInit, string | null]>([
    [
      "a JSON body gets the JSON type",
      "/me",
      () => ({ method: "PUT", body: JSON.stringify({ displayName: "Alice A" }) }),
      "application/json",
    ],
    [
      "a given type is kept",
      "/buddies/request",
      () => ({
        method: "POST",
        headers: { "content-type": "application/json; charset=utf-8" },
        body: JSON.stringify({ imId: "456789123" }),
      }),
      "application/json; charset=utf-8",
    ],
    [
      "form data gets no type from us",
      "/attachments",
      () => ({ method: "POST", body: form() }),
      null,
    ],
    ["a GET carries none", "/buddies", () => ({}), null],
    [
      "a given Authorization is replaced",
      "/me",
      () => ({ headers: { Authorization: "Bearer stale", "X-Trace": "1" } }),
      null,
    ],
  ])("%s", async (_name, path, options, contentType) => {
    setToken(alice);
    const spy = vi.spyOn(globalThis, "fetch");
    const reply = await authFetch(path, options());
    expect(reply.status).toBe(200);
    expect(spy).toHaveBeenCalledTimes(1);
    expect(spy.mock.calls[0]?.[0]).toBe(`${stand.service.url}${path}`);
    const headers = sentHeaders(spy);
    expect(headers.get("Content-Type")).toBe(contentType);
    expect(headers.get("Authorization")).toBe(`Bearer ${alice}`);
    expect(emitted).toEqual([]);
  });

  it("the service got the JSON body and the multipart upload", async () => {
    setToken(alice);
    await authFetch("/me", { method: "PUT", body: JSON.stringify({ displayName: "Alice A" }) });
    expect(stand.service.control.userByEmail("alice@example.com")?.displayName).toBe("Alice A");
    const data = new FormData();
    data.append("file", new File(["hello"], "hello.txt", { type: "text/plain" }));
    const stored = (await (
      await authFetch("/attachments", { method: "POST", body: data })
    ).json()) as {
      filename: string;
      mime: string;
    };
    expect(stored).toMatchObject({ filename: "hello.txt", mime: "text/plain" });
  });
});

describe("authFetch without a token", () => {
  it("fails with missing token, sends nothing and announces nothing", async () => {
    const spy = vi.spyOn(globalThis, "fetch");
    const before = stand.requests.length;
    await expect(authFetch("/buddies")).rejects.toThrow(/^missing token$/);
    expect(spy).not.toHaveBeenCalled();
    expect(stand.requests.length).toBe(before);
    expect(emitted).toEqual([]);
  });
});

describe("rejected requests", () => {
  it("a 401 announces auth:required with the path and its query, and throws the status and text", async () => {
    setToken("not.a-valid.token");
    const path = "/messages/history?buddyId=2&limit=5";
    await expect(authFetch(path)).rejects.toThrow(/^401 bad token$/);
    expect(emitted).toEqual([{ event: "auth:required", payload: { reason: `http 401 ${path}` } }]);
  });

  it("an expired token is announced the same way", async () => {
    setToken(stand.service.control.issueToken(1, -60));
    await expect(authFetch("/me")).rejects.toThrow(/^401 token expired$/);
    expect(emitted).toEqual([{ event: "auth:required", payload: { reason: "http 401 /me" } }]);
  });

  it("a 403 throws the same way without an announcement", async () => {
    setToken(alice);
    stand.service.control.forceResponse({ path: "/buddies", status: 403, body: "not yours" });
    await expect(authFetch("/buddies")).rejects.toThrow(/^403 not yours$/);
    expect(emitted).toEqual([]);
  });

  it("a 500 without a body throws the status text", async () => {
    setToken(alice);
    stand.service.control.forceResponse({ path: "/buddies", status: 500, body: "" });
    await expect(authFetch("/buddies")).rejects.toThrow(/^500 Internal Server Error$/);
  });

  // The token was replaced while the request was under way (another window signed in again).
  it.each<[string, () => void, number]>([
    ["replaced by another user's token", () => setToken(bob), 0],
    ["removed by a sign-out", () => localStorage.removeItem("im_token"), 0],
    ["still the same", () => undefined, 1],
  ])("a 401 to a token %s", async (_name, meanwhile, announcements) => {
    const stale = stand.service.control.issueToken(1, -60);
    setToken(stale);
    stand.service.control.delayRoute({ path: "/me", ms: 150, times: 1 });
    const pending = authFetch("/me");
    const settled = pending.catch((error: unknown) => error);
    await new Promise((resolve) => setTimeout(resolve, 50));
    meanwhile();
    const error = await settled;
    expect(String(error)).toContain("401 token expired");
    expect(emitted.length).toBe(announcements);
  });

  it("a service that cannot be reached fails with the web view's own message", async () => {
    setToken(alice);
    setHttpBaseForTests("http://127.0.0.1:1");
    const error = await authFetch("/buddies").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    initI18n("en");
    expect(toUserErrorMessage(error, { actionKey: "actions.fetchBuddyList" })).toBe(
      "Can’t connect to the server to fetch the buddy list. Check your network and try again.",
    );
    expect(emitted).toEqual([]);
  });
});

describe("ensureOk", () => {
  it.each<[string, Response, string]>([
    [
      "body text",
      new Response("no avatar", { status: 404, statusText: "Not Found" }),
      "404 no avatar",
    ],
    [
      "empty body: the status text",
      new Response("", { status: 502, statusText: "Bad Gateway" }),
      "502 Bad Gateway",
    ],
    ["both empty", new Response(null, { status: 401, statusText: "" }), "401"],
    ["trailing white space trimmed", new Response("busy \n", { status: 503 }), "503 busy"],
  ])("%s", async (_name, reply, message) => {
    await expect(ensureOk(reply, "/x")).rejects.toThrow(new RegExp(`^${message}$`));
  });

  it("returns a 2xx reply untouched, body unread", async () => {
    const reply = new Response("{}", { status: 200 });
    expect(await ensureOk(reply, "/x")).toBe(reply);
    expect(reply.bodyUsed).toBe(false);
  });
});

describe("readErrorBody", () => {
  it.each<[string, () => Response, string]>([
    [
      "the body",
      () => new Response("invalid email or password", { status: 401 }),
      "invalid email or password",
    ],
    [
      "the status line when empty",
      () => new Response("", { status: 409, statusText: "Conflict" }),
      "409 Conflict",
    ],
    [
      "the status line when unreadable",
      () => {
        const reply = new Response("gone", { status: 410, statusText: "Gone" });
        void reply.text();
        return reply;
      },
      "410 Gone",
    ],
  ])("%s", async (_name, reply, text) => {
    expect(await readErrorBody(reply())).toBe(text);
  });
});

describe("announceAuthRequired", () => {
  const adapter = (emit: PlatformAdapter["emit"]): PlatformAdapter => ({
    emit,
    listen: () => Promise.resolve(() => undefined),
    isDeskview: true,
    isWeb: false,
  });

  it("waits for the emit to finish", async () => {
    let finished = false;
    setPlatformAdapter(
      adapter(async () => {
        await new Promise((resolve) => setTimeout(resolve, 20));
        finished = true;
      }),
    );
    await announceAuthRequired("http 401 /me");
    expect(finished).toBe(true);
  });

  it.each<[string, () => void]>([
    [
      "a rejecting emit",
      () => setPlatformAdapter(adapter(() => Promise.reject(new Error("gone")))),
    ],
    [
      "a throwing emit",
      () =>
        setPlatformAdapter(
          adapter(() => {
            throw new Error("gone");
          }),
        ),
    ],
    ["no adapter", () => setPlatformAdapter(undefined as unknown as PlatformAdapter)],
  ])("swallows %s", async (_name, install) => {
    install();
    await expect(announceAuthRequired("http 401 /me")).resolves.toBeUndefined();
  });
});
