// @vitest-environment node
// Node's own fetch, FormData and File, against the stand-in service and a second origin.
import { createServer, type Server } from "node:http";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import {
  OTHER_ORIGIN_PICTURE,
  type OtherOrigin,
  startOtherOrigin,
} from "../../tests/e2e/harness/other-origin";
import { freePort } from "../../tests/e2e/harness/ports";
import { initI18n } from "../foundation";
import {
  fetchUserAvatar,
  getMe,
  listDefaultAvatars,
  login,
  registerInviteOnly,
  sendMessage,
  updateMe,
  uploadAttachment,
  uploadMyAvatar,
} from "./api";
import { toUserErrorMessage } from "./errors";
import { sendSubscriptionToServer } from "./push";
import { serviceFetch, TIMED_OUT_MESSAGE } from "./serviceFetch";
import { getToken, setToken } from "./token";
import {
  type EmittedEvent,
  installLocalStorage,
  installRecordingPlatform,
  startTestService,
  type TestService,
} from "../testing";
const NETWORK_TEXT = "Can’t connect to the server. Check your network and try again.";
const TIMEOUT_TEXT = "The connection took too long. Try again.";
const ALICE = 1;
const BOB = 2;

let stand: TestService;
let elsewhere: OtherOrigin;
let emitted: EmittedEvent[];

const shownFor = (error: unknown) => toUserErrorMessage(error);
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
});

describe("a redirect in the service's answer", () => {
  it.each([301, 302, 303, 307, 308])(
    "%i to another origin fails like an unreachable service and sends nothing there",
    async (status) => {
      stand.service.control.forceResponse({
        path: "/me",
        status,
        headers: { Location: `${elsewhere.url}/me` },
      });
      const error = await failureOf(serviceFetch(`${stand.service.url}/me`));
      expect(error).toBeInstanceOf(TypeError);
      expect(shownFor(error)).toBe(NETWORK_TEXT);
      expect(elsewhere.received()).toEqual([]);
    },
  );

  it("is not followed on the service's own origin either", async () => {
    stand.service.control.forceResponse({
      path: "/moved",
      status: 307,
      headers: { Location: `${stand.service.url}/push/vapid-public-key` },
    });
    const before = stand.requests().length;
    const error = await failureOf(serviceFetch(`${stand.service.url}/moved`));
    expect(shownFor(error)).toBe(NETWORK_TEXT);
    expect(stand.requests().slice(before)).toEqual(["GET /moved -> 307"]);
  });
});

// The service client's operations, each answered with a redirect to another origin.
describe("every operation of the service client under a redirect", () => {
  const file = () => new File(["picture"], "p.png", { type: "image/png" });
  const subscription = {
    endpoint: "https://push.example/1",
    getKey: () => new Uint8Array(65).buffer,
  } as unknown as PushSubscription;

  it.each<[string, string, string, () => Promise<unknown>]>([
    ["login", "POST", "/auth/login", () => login("alice@example.com", "password")],
    [
      "registerInviteOnly",
      "POST",
      "/auth/register",
      () => registerInviteOnly("erin@example.com", "pw", "Erin", "NUVIK-INVITE"),
    ],
    ["getMe", "GET", "/me", getMe],
    ["updateMe", "PUT", "/me", () => updateMe("Alice A")],
    ["sendMessage", "POST", "/messages", () => sendMessage(BOB, "hello")],
    ["listDefaultAvatars", "GET", "/avatars/defaults", listDefaultAvatars],
    ["uploadAttachment", "POST", "/attachments", () => uploadAttachment(file())],
    ["uploadMyAvatar", "PUT", "/me/avatar", () => uploadMyAvatar(file())],
    [
      "sendSubscriptionToServer",
      "POST",
      "/push/subscribe",
      () => sendSubscriptionToServer(subscription),
    ],
  ])("%s fails with the network text", async (_name, method, path, operation) => {
    const token = stand.service.control.issueToken(ALICE);
    setToken(token);
    stand.service.control.forceResponse({
      path,
      method,
      status: 307,
      headers: { Location: `${elsewhere.url}${path}` },
    });
    const error = await failureOf(operation());
    expect(shownFor(error)).toBe(NETWORK_TEXT);
    expect(elsewhere.received()).toEqual([]);
    // A sign-in keeps nothing; nothing is announced.
    expect(getToken()).toBe(token);
    expect(emitted).toEqual([]);
  });
});

describe("a redirect in the answer to a download", () => {
  const download = { limitMs: 5_000, followRedirects: true };
  const redirect = (path: string, status: number, location: string) =>
    stand.service.control.forceResponse({ path, status, headers: { Location: location } });

  it.each([301, 302, 303, 307, 308])(
    "%i to another origin is followed there without the token",
    async (status) => {
      const token = stand.service.control.issueToken(ALICE);
      setToken(token);
      redirect("/users/2/avatar", status, `${elsewhere.url}/store/2.png`);
      const picture = await fetchUserAvatar(BOB, 3);
      expect(new Uint8Array(await picture.arrayBuffer())).toEqual(
        new Uint8Array(OTHER_ORIGIN_PICTURE.bytes),
      );
      expect(picture.type).toBe("image/png");
      const got = elsewhere.received().filter((request) => request.method === "GET");
      expect(got).toEqual([{ method: "GET", path: "/store/2.png", authorization: "", body: "" }]);
    },
  );

  it("is refused for a request with a body, or one that is no GET, even when asked for", async () => {
    for (const init of [{ method: "POST", body: "{}" }, { method: "PUT" }, { method: "DELETE" }]) {
      redirect("/attachments/att-1", 307, `${elsewhere.url}/store/att-1`);
      const error = await failureOf(
        serviceFetch(`${stand.service.url}/attachments/att-1`, init, download),
      );
      expect(shownFor(error)).toBe(NETWORK_TEXT);
    }
    expect(elsewhere.received()).toEqual([]);
  });

  it.each(["data:image/png;base64,AAAA", "ftp://127.0.0.1/p.png", "file:///etc/hostname"])(
    "to %s goes nowhere",
    async (location) => {
      redirect("/attachments/att-1", 302, location);
      const error = await failureOf(
        serviceFetch(`${stand.service.url}/attachments/att-1`, {}, download),
      );
      expect(shownFor(error)).toBe(NETWORK_TEXT);
    },
  );
});

// A server of the test's own on a free loopback port; its address.
async function listen(server: Server): Promise<string> {
  const port = await freePort();
  await new Promise<void>((resolve) => server.listen(port, "127.0.0.1", resolve));
  return `http://127.0.0.1:${port}`;
}

const stop = (server: Server) =>
  new Promise<void>((resolve) => {
    server.closeAllConnections();
    server.close(() => resolve());
  });

describe("the time limit", () => {
  const LIMIT_MS = 300;
  let silent: Server;
  let silentUrl: string;

  // Starts the answer and never ends it.
  beforeAll(async () => {
    silent = createServer((_req, res) => {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.write('{"userId":');
    });
    silentUrl = await listen(silent);
  });

  afterAll(() => stop(silent));

  it.each<[string, () => string]>([
    [
      "an answer that never starts",
      () => {
        stand.service.control.delayRoute({ path: "/me", ms: 5_000, times: 1 });
        return `${stand.service.url}/me`;
      },
    ],
    ["an answer whose body never ends", () => `${silentUrl}/me`],
  ])("ends %s with the time-out text", async (_name, address) => {
    setToken(stand.service.control.issueToken(ALICE));
    const error = await failureOf(serviceFetch(address(), {}, LIMIT_MS));
    expect(error).toMatchObject({ name: "TimeoutError", message: TIMED_OUT_MESSAGE });
    expect(shownFor(error)).toBe(TIMEOUT_TEXT);
  });

  // A download whose bytes keep coming, ten pieces a second for 2.5 s, ends only at a stall.
  describe("of a download", () => {
    const STALL_MS = 1_000;
    const PIECES = 25;
    let trickle: Server;
    let trickleUrl: string;

    beforeAll(async () => {
      trickle = createServer((req, res) => {
        const stop = new URL(req.url ?? "/", "http://x").searchParams.get("stop");
        const stopAfter = stop === null ? PIECES : Number(stop);
        res.writeHead(200, { "Content-Type": "application/octet-stream" });
        let sent = 0;
        const timer = setInterval(() => {
          if (sent === stopAfter) {
            clearInterval(timer);
            return;
          }
          res.write(Buffer.from([sent]));
          sent += 1;
          if (sent === PIECES) {
            clearInterval(timer);
            res.end();
          }
        }, 100);
        res.on("close", () => clearInterval(timer));
      });
      trickleUrl = await listen(trickle);
    });

    afterAll(() => stop(trickle));

    it("takes every byte however long they take in all, while the whole limit ends them", async () => {
      const stall = { limitMs: STALL_MS, limit: "stall" } as const;
      const reply = await serviceFetch(`${trickleUrl}/file`, {}, stall);
      expect([...new Uint8Array(await reply.arrayBuffer())]).toEqual([...Array(PIECES).keys()]);
      const whole = await failureOf(serviceFetch(`${trickleUrl}/file`, {}, STALL_MS));
      expect(whole).toMatchObject({ name: "TimeoutError", message: TIMED_OUT_MESSAGE });
    });

    it("ends at the limit after the last byte when they stop coming", async () => {
      const started = Date.now();
      const stall = { limitMs: STALL_MS, limit: "stall" } as const;
      const error = await failureOf(serviceFetch(`${trickleUrl}/file?stop=12`, {}, stall));
      expect(error).toMatchObject({ name: "TimeoutError", message: TIMED_OUT_MESSAGE });
      expect(Date.now() - started).toBeGreaterThanOrEqual(1_200 + STALL_MS - 50);
    });

    it("ends at the limit when the answer never starts", async () => {
      stand.service.control.delayRoute({
        path: "/avatars/defaults/ocean.png",
        ms: 5_000,
        times: 1,
      });
      const stall = { limitMs: 300, limit: "stall" } as const;
      const url = `${stand.service.url}/avatars/defaults/ocean.png`;
      const error = await failureOf(serviceFetch(url, {}, stall));
      expect(error).toMatchObject({ name: "TimeoutError", message: TIMED_OUT_MESSAGE });
    });
  });

  it("leaves a cancellation by the caller a cancellation", async () => {
    const caller = new AbortController();
    const pending = failureOf(serviceFetch(`${silentUrl}/me`, { signal: caller.signal }, 60_000));
    setTimeout(() => caller.abort(), 50);
    expect(await pending).toMatchObject({ name: "AbortError" });
  });

  it("hands back an answer in time whole: status, type and body", async () => {
    const token = stand.service.control.issueToken(ALICE);
    const reply = await serviceFetch(
      `${stand.service.url}/me`,
      { headers: { Authorization: `Bearer ${token}` } },
      LIMIT_MS * 10,
    );
    expect(reply.status).toBe(200);
    expect(reply.headers.get("Content-Type")).toMatch(/^application\/json/);
    expect(await reply.json()).toMatchObject({ userId: ALICE, displayName: "Alice Adams" });
    const empty = await serviceFetch(`${stand.service.url}/buddies`, { method: "OPTIONS" });
    expect([empty.status, await empty.text()]).toEqual([204, ""]);
  });
});
