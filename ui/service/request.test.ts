// @vitest-environment node
// Node's own fetch and FormData: jsdom's FormData cannot be sent by Node's fetch.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import {
  OTHER_ORIGIN_PICTURE,
  type OtherOrigin,
  startOtherOrigin,
} from "../../tests/e2e/harness/other-origin";
import { initI18n, setPlatformAdapter, type PlatformAdapter } from "../foundation";
import { setHttpBaseForTests } from "./config";
import { toUserErrorMessage } from "./errors";
import { serviceFailureOf } from "./failure";
import {
  announceAuthRequired,
  authorisedFetch,
  type AuthorisedRequest,
  readErrorBody,
  refusalText,
} from "./request";
import { setToken } from "./token";
import {
  type EmittedEvent,
  eventually,
  installLocalStorage,
  installRecordingPlatform,
  startTestService,
  TEST_WAIT_MS,
  type TestService,
} from "../testing";
let stand: TestService;
let elsewhere: OtherOrigin;
let emitted: EmittedEvent[];
let alice: string;
let bob: string;

const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);

function sentInit(spy: { mock: { calls: unknown[][] } }, call = 0): RequestInit {
  return (spy.mock.calls[call]?.[1] ?? {}) as RequestInit;
}

const failureOf = (work: Promise<unknown>) =>
  work.then(
    () => {
      throw new Error("the request succeeded");
    },
    (error: unknown) => error,
  );

beforeAll(async () => {
  await initI18n("en");
  installLocalStorage();
  stand = await startTestService();
  elsewhere = await startOtherOrigin();
  alice = stand.service.control.issueToken(1);
  bob = stand.service.control.issueToken(2);
});

afterAll(async () => {
  await elsewhere.stop();
  await stand.stop();
});

beforeEach(() => {
  installLocalStorage();
  emitted = installRecordingPlatform();
  stand.service.control.reset();
  elsewhere.forget();
  setHttpBaseForTests(stand.service.url);
});

const form = () => {
  const data = new FormData();
  data.append("file", new File(["hello"], "hello.txt", { type: "text/plain" }));
  return data;
};

describe("what authorisedFetch sends", () => {
  it.each<[string, string, () => AuthorisedRequest, string, string | null]>([
    ["no body: a GET without a type", "/buddies", () => ({}), "GET", null],
    [
      "a JSON value as its text, with the JSON type",
      "/me",
      () => ({ method: "PUT", body: { json: { displayName: "Alice A" } } }),
      "PUT",
      "application/json",
    ],
    [
      "form data without a type from us",
      "/attachments",
      () => ({ method: "POST", body: { form: form() } }),
      "POST",
      null,
    ],
    [
      "a Blob's bytes with the type given",
      "/me/avatar",
      () => ({ method: "PUT", body: { bytes: new Blob([PNG]), type: "image/png" } }),
      "PUT",
      "image/png",
    ],
    [
      "an ArrayBuffer's bytes with the type given",
      "/me/avatar",
      () => ({ method: "PUT", body: { bytes: PNG.slice().buffer, type: "image/png" } }),
      "PUT",
      "image/png",
    ],
  ])("%s", async (_name, path, request, method, contentType) => {
    setToken(alice);
    const spy = vi.spyOn(globalThis, "fetch");
    const reply = await authorisedFetch(path, request());
    expect(reply.status).toBe(200);
    expect(spy).toHaveBeenCalledTimes(1);
    expect(spy.mock.calls[0]?.[0]).toBe(`${stand.service.url}${path}`);
    const init = sentInit(spy);
    expect(init.method ?? "GET").toBe(method);
    const headers = new Headers(init.headers);
    expect([...headers.keys()]).toEqual(
      contentType === null ? ["authorization"] : ["authorization", "content-type"],
    );
    expect(headers.get("Content-Type")).toBe(contentType);
    expect(headers.get("Authorization")).toBe(`Bearer ${alice}`);
    expect(emitted).toEqual([]);
  });

  it("the service gets the JSON body, the multipart upload and the bytes", async () => {
    setToken(alice);
    await authorisedFetch("/me", { method: "PUT", body: { json: { displayName: "Alice A" } } });
    expect(stand.service.control.userByEmail("alice@example.com")?.displayName).toBe("Alice A");
    const stored = (await (
      await authorisedFetch("/attachments", { method: "POST", body: { form: form() } })
    ).json()) as { filename: string; mime: string };
    expect(stored).toMatchObject({ filename: "hello.txt", mime: "text/plain" });
    await authorisedFetch("/me/avatar", {
      method: "PUT",
      body: { bytes: new Blob([PNG]), type: "image/png" },
    });
    const mine = await authorisedFetch("/users/1/avatar", { cache: "no-store" });
    expect(new Uint8Array(await mine.arrayBuffer())).toEqual(PNG);
  });

  it("passes the cache mode and the caller's signal, and sends a given token", async () => {
    setToken(alice);
    const spy = vi.spyOn(globalThis, "fetch");
    await authorisedFetch("/users/2/avatar", { cache: "no-store", token: bob });
    expect(sentInit(spy).cache).toBe("no-store");
    expect(new Headers(sentInit(spy).headers).get("Authorization")).toBe(`Bearer ${bob}`);
    const cancelled = new AbortController();
    cancelled.abort();
    const error = await failureOf(authorisedFetch("/me", { signal: cancelled.signal }));
    expect(error).toMatchObject({ name: "AbortError" });
  });

  it("without a token fails with missing token, sends nothing and announces nothing", async () => {
    const spy = vi.spyOn(globalThis, "fetch");
    const before = stand.requests().length;
    await expect(authorisedFetch("/buddies")).rejects.toThrow(/^missing token$/);
    await expect(authorisedFetch("/buddies", { token: "" })).rejects.toThrow(/^missing token$/);
    expect(spy).not.toHaveBeenCalled();
    expect(stand.requests().length).toBe(before);
    expect(emitted).toEqual([]);
  });
});

// Each kind of request, answered each way.
describe("how authorisedFetch ends", () => {
  const kinds: [string, string, string, () => AuthorisedRequest][] = [
    ["JSON", "GET", "/me", () => ({})],
    ["bytes down", "GET", "/users/1/avatar", () => ({ cache: "no-store", exchange: "download" })],
    [
      "bytes up",
      "PUT",
      "/me/avatar",
      () => ({
        method: "PUT",
        body: { bytes: new Blob([PNG]), type: "image/png" },
        exchange: "upload",
      }),
    ],
    [
      "upload",
      "POST",
      "/attachments",
      () => ({ method: "POST", body: { form: form() }, exchange: "upload" }),
    ],
  ];

  interface Outcome {
    arrange(method: string, path: string): void;
    check(result: { reply?: Response; error?: unknown }, path: string, kind: string): Promise<void>;
  }

  const NETWORK_TEXT = "Can’t connect to the server. Check your network and try again.";

  const outcomes: Record<string, Outcome> = {
    "200": {
      arrange: () => undefined,
      async check({ reply }) {
        expect(reply?.status).toBe(200);
        expect(reply?.bodyUsed).toBe(false);
        expect(emitted).toEqual([]);
      },
    },
    "401": {
      arrange: (method, path) =>
        stand.service.control.forceResponse({ path, method, status: 401, body: "bad token" }),
      async check({ error }, path) {
        expect(error).toMatchObject({ message: "401 bad token" });
        expect(serviceFailureOf(error)).toBe("token refused");
        await eventually(() =>
          expect(emitted).toEqual([
            { event: "auth:required", payload: { reason: `http 401 ${path}` } },
          ]),
        );
      },
    },
    "503": {
      arrange: (method, path) =>
        stand.service.control.forceResponse({ path, method, status: 503, body: "maintenance" }),
      async check({ error }) {
        expect(error).toMatchObject({ message: "503 maintenance" });
        expect(serviceFailureOf(error)).toBe("unreachable");
        expect(emitted).toEqual([]);
      },
    },
    "a network error": {
      arrange: () => setHttpBaseForTests("http://127.0.0.1:1"),
      async check({ error }) {
        expect(error).toBeInstanceOf(TypeError);
        expect(serviceFailureOf(error)).toBe("unreachable");
        expect(toUserErrorMessage(error)).toBe(NETWORK_TEXT);
        expect(emitted).toEqual([]);
      },
    },
    "a redirect": {
      arrange: (method, path) =>
        stand.service.control.forceResponse({
          path,
          method,
          status: 307,
          headers: { Location: `${elsewhere.url}${path}` },
        }),
      // A download follows it, without the token; anything else goes nowhere.
      async check({ reply, error }, path, kind) {
        if (kind === "bytes down") {
          expect(reply?.status).toBe(200);
          expect(new Uint8Array((await reply?.arrayBuffer()) ?? new ArrayBuffer(0))).toEqual(
            new Uint8Array(OTHER_ORIGIN_PICTURE.bytes),
          );
          const got = elsewhere.received().filter((request) => request.method === "GET");
          expect(got).toEqual([{ method: "GET", path, authorization: "", body: "" }]);
        } else {
          expect(error).toBeInstanceOf(TypeError);
          expect(toUserErrorMessage(error)).toBe(NETWORK_TEXT);
          expect(elsewhere.received()).toEqual([]);
        }
        expect(emitted).toEqual([]);
      },
    },
  };

  const cases = kinds.flatMap(([kind, method, path, request]) =>
    Object.keys(outcomes).map((outcome) => ({ kind, method, path, request, outcome })),
  );

  it.each(cases)("$kind $method $path answered with $outcome", async (row) => {
    setToken(alice);
    const outcome = outcomes[row.outcome] as Outcome;
    outcome.arrange(row.method, row.path);
    const result = await authorisedFetch(row.path, row.request()).then(
      (reply) => ({ reply }),
      (error: unknown) => ({ error }),
    );
    await outcome.check(result, row.path, row.kind);
  });
});

describe("a refused request", () => {
  const refuse = (status: number, body: string) =>
    stand.service.control.forceResponse({ path: "/messages/history", status, body, times: 1 });
  const path = "/messages/history?buddyId=2&limit=5";

  it.each<[string, AuthorisedRequest, string[]]>([
    ["by default names the path with its query", {}, [`http 401 ${path}`]],
    [
      "names the path it is given",
      { announcedPath: "/messages/history" },
      ["http 401 /messages/history"],
    ],
    ["announces nothing when quiet", { on401: "quiet" }, []],
  ])("with 401 throws the status and text, and %s", async (_name, request, reasons) => {
    setToken(alice);
    refuse(401, "bad token");
    await expect(authorisedFetch(path, request)).rejects.toThrow(/^401 bad token$/);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(emitted).toEqual(
      reasons.map((reason) => ({ event: "auth:required", payload: { reason } })),
    );
  });

  it.each<[string, AuthorisedRequest["on401"], number]>([
    ["announcing", "announce", 1],
    ["quiet", "quiet", 0],
  ])("hands back the reply, its body unread, when asked to (%s)", async (_name, on401, count) => {
    setToken(alice);
    refuse(401, "bad token");
    const reply = await authorisedFetch(path, { refused: "reply", on401 });
    expect([reply.status, await reply.text()]).toEqual([401, "bad token"]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(emitted).toHaveLength(count);
    refuse(404, "no such thing");
    expect((await authorisedFetch(path, { refused: "reply" })).status).toBe(404);
  });

  it("a 401 from the origin that a download was led to announces nothing", async () => {
    setToken(alice);
    stand.service.control.forceResponse({
      path: "/attachments/att-1",
      status: 307,
      headers: { Location: `${elsewhere.url}/signed/att-1` },
      times: 1,
    });
    elsewhere.answerGets(401, "signature expired");
    const reply = await authorisedFetch("/attachments/att-1", {
      exchange: "download",
      refused: "reply",
    });
    expect([reply.status, await reply.text()]).toEqual([401, "signature expired"]);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(emitted).toEqual([]);
  });

  it("an expired token is announced the same way", async () => {
    setToken(stand.service.control.issueToken(1, -60));
    await expect(authorisedFetch("/me")).rejects.toThrow(/^401 token expired$/);
    expect(emitted).toEqual([{ event: "auth:required", payload: { reason: "http 401 /me" } }]);
  });

  it("a 403 throws the same way without an announcement", async () => {
    setToken(alice);
    stand.service.control.forceResponse({ path: "/buddies", status: 403, body: "not yours" });
    await expect(authorisedFetch("/buddies")).rejects.toThrow(/^403 not yours$/);
    expect(emitted).toEqual([]);
  });

  it("a 500 without a body throws the status text", async () => {
    setToken(alice);
    stand.service.control.forceResponse({ path: "/buddies", status: 500, body: "" });
    await expect(authorisedFetch("/buddies")).rejects.toThrow(/^500 Internal Server Error$/);
  });

  // The token was replaced while the request was under way (another window signed in again).
  it.each<[string, () => void, "stored" | "given", number]>([
    ["replaced by another user's token", () => setToken(bob), "stored", 0],
    ["removed by a sign-out", () => localStorage.removeItem("im_token"), "stored", 0],
    ["still the same", () => undefined, "stored", 1],
    ["given by the caller, replaced", () => setToken(bob), "given", 0],
    ["given by the caller, still the stored one", () => undefined, "given", 1],
  ])("a 401 to a token %s", async (_name, meanwhile, source, announcements) => {
    const stale = stand.service.control.issueToken(1, -60);
    setToken(stale);
    stand.service.control.delayRoute({ path: "/me", ms: 150, times: 1 });
    const settled = failureOf(authorisedFetch("/me", source === "given" ? { token: stale } : {}));
    await new Promise((resolve) => setTimeout(resolve, 50));
    meanwhile();
    const error = await settled;
    expect(String(error)).toContain("401 token expired");
    expect(emitted.length).toBe(announcements);
  });

  it("a 401 to a given token that is not the stored one announces nothing", async () => {
    setToken(alice);
    const error = await failureOf(authorisedFetch("/me", { token: "not.a-valid.token" }));
    expect(String(error)).toContain("401 bad token");
    expect(emitted).toEqual([]);
  });
});

// The limits of each kind of exchange, on a page whose build shortened them: a request and an
// upload end at their limit, a download at a stall as long as a request's limit. The answer comes
// well after the short limit and well before the long one, however busy the machine is.
describe("the time limits", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
    vi.resetModules();
  });

  const upload = { method: "PUT", body: { bytes: new Blob([PNG]), type: "image/png" } } as const;

  it.each<[string, AuthorisedRequest, string, boolean]>([
    ["a request without a kind has the request limit", {}, "/users/1/avatar", true],
    ["a JSON request has the request limit", { exchange: "request" }, "/me", true],
    ["an upload has the file limit", { ...upload, exchange: "upload" }, "/me/avatar", false],
    [
      "a download waits for its answer as long as a request",
      { exchange: "download" },
      "/users/1/avatar",
      true,
    ],
  ])("%s", async (_name, request, path, timesOut) => {
    vi.stubEnv("VITE_NUVIK_HTTP_BASE", stand.service.url);
    // The answer comes well after the short limit and well before the long one, however busy
    // the machine is.
    vi.stubEnv("VITE_NUVIK_REQUEST_TIME_LIMIT_MS", "200");
    vi.stubEnv("VITE_NUVIK_FILE_TIME_LIMIT_MS", String(TEST_WAIT_MS));
    vi.resetModules();
    const page = await import("./request");
    setToken(alice);
    stand.service.control.delayRoute({ path, ms: 3_000, times: 1 });
    const started = Date.now();
    const result = await page.authorisedFetch(path, request).then(
      (reply) => reply.status,
      (error: unknown) => error,
    );
    if (timesOut) {
      expect(result).toMatchObject({ name: "TimeoutError", message: "The request timed out" });
      expect(Date.now() - started).toBeLessThan(3_000);
    } else {
      expect(result).toBe(200);
    }
  });
});

describe("refusalText", () => {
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
    [
      "an unreadable body counts as empty",
      (() => {
        const reply = new Response("gone", { status: 410, statusText: "Gone" });
        void reply.text();
        return reply;
      })(),
      "410 Gone",
    ],
  ])("%s", async (_name, reply, message) => {
    expect(await refusalText(reply)).toBe(message);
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
