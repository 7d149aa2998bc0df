// @vitest-environment node
// Node's own fetch, FormData and File: jsdom's FormData cannot be sent by Node's fetch.
import { createHash } from "node:crypto";
import {
  afterAll,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type MockInstance,
} from "vitest";
import {
  acceptBuddy,
  attachmentUrl,
  declineBuddy,
  fetchUserAvatar,
  getAllPresence,
  getMe,
  getMessageHistory,
  getUnreadCounts,
  isOwnServiceUrl,
  listBuddies,
  listDefaultAvatars,
  listPending,
  login,
  markAsRead,
  registerInviteOnly,
  requestBuddy,
  sendMessage,
  serviceUrl,
  setDefaultAvatar,
  thumbnailUrl,
  updateMe,
  uploadAttachment,
  uploadMyAvatar,
} from "./api";
import { setHttpBaseForTests } from "./config";
import { getToken, readTokenClaims, setToken } from "./token";
import {
  type EmittedEvent,
  installLocalStorage,
  installRecordingPlatform,
  startTestService,
  type TestService,
} from "../testing";
let stand: TestService;
let emitted: EmittedEvent[];
let fetchSpy: MockInstance<typeof fetch>;

const ALICE = 1;
const BOB = 2;
const DAVE = 4;

interface Sent {
  url: string;
  method: string;
  body: unknown;
  headers: Headers;
  cache: RequestCache | undefined;
}

function sent(call = 0): Sent {
  const [input, init] = fetchSpy.mock.calls[call] ?? [];
  return {
    url: String(input),
    method: init?.method ?? "GET",
    body: init?.body,
    headers: new Headers(init?.headers),
    cache: init?.cache,
  };
}

beforeAll(async () => {
  installLocalStorage();
  stand = await startTestService({ keepQueries: true });
});

afterAll(async () => {
  await stand.stop();
});

beforeEach(() => {
  installLocalStorage();
  emitted = installRecordingPlatform();
  stand.service.control.reset();
  setHttpBaseForTests(stand.service.url);
  fetchSpy = vi.spyOn(globalThis, "fetch");
});

const signInAlice = () => setToken(stand.service.control.issueToken(ALICE));

describe("sign-in", () => {
  it("login stores the service's token and returns it", async () => {
    const token = await login("alice@example.com", "password");
    expect(getToken()).toBe(token);
    expect(readTokenClaims(token)?.sub).toBe(ALICE);
    const request = sent();
    expect([request.url, request.method]).toEqual([`${stand.service.url}/auth/login`, "POST"]);
    expect(request.body).toBe('{"email":"alice@example.com","password":"password"}');
    expect(request.headers.get("Content-Type")).toBe("application/json");
    expect(request.headers.has("Authorization")).toBe(false);
  });

  it("a refused login throws the service's own text and announces nothing", async () => {
    await expect(login("alice@example.com", "wrong")).rejects.toThrow(
      /^invalid email or password$/,
    );
    expect(emitted).toEqual([]);
    expect(getToken()).toBeNull();
  });

  it("a refused login with an empty body throws the status line", async () => {
    stand.service.control.forceResponse({ path: "/auth/login", status: 502, body: "" });
    await expect(login("alice@example.com", "password")).rejects.toThrow(/^502 Bad Gateway$/);
  });

  it("registerInviteOnly sends its four fields in order and stores the new token", async () => {
    const token = await registerInviteOnly("erin@example.com", "pw-erin", "Erin E", "nuvik-once");
    expect(sent().url).toBe(`${stand.service.url}/auth/register`);
    expect(sent().body).toBe(
      '{"email":"erin@example.com","password":"pw-erin","displayName":"Erin E","inviteCode":"nuvik-once"}',
    );
    expect(getToken()).toBe(token);
    expect(readTokenClaims(token)?.sub).toBe(
      stand.service.control.userByEmail("erin@example.com")?.userId,
    );
    await expect(
      registerInviteOnly("finn@example.com", "pw", "Finn", "NUVIK-ONCE"),
    ).rejects.toThrow(/^invalid invite code$/);
    expect(getToken()).toBe(token);
  });

  it.each<[string, unknown]>([
    ["no token field", { ok: true }],
    ["an empty token", { token: "" }],
    ["a token that is no text", { token: 42 }],
    ["a JSON null", null],
  ])("a sign-in reply with %s fails and stores nothing", async (_name, body) => {
    setToken("previous");
    for (const path of ["/auth/login", "/auth/register"]) {
      stand.service.control.forceResponse({ path, status: 200, body, times: 1 });
    }
    await expect(login("alice@example.com", "password")).rejects.toThrow(/session token/);
    await expect(registerInviteOnly("g@example.com", "pw", "G", "NUVIK-INVITE")).rejects.toThrow(
      /session token/,
    );
    expect(getToken()).toBe("previous");
  });
});

describe("the authorised operations", () => {
  const url = (path: string) => `${stand.service.url}${path}`;
  it.each<[string, string, string | undefined, () => Promise<unknown>]>([
    ["GET", "/me", undefined, () => getMe()],
    ["PUT", "/me", '{"displayName":"Alice A"}', () => updateMe("Alice A")],
    ["GET", "/buddies", undefined, () => listBuddies()],
    ["GET", "/buddies/pending", undefined, () => listPending()],
    ["POST", "/buddies/request", '{"imId":"456 789 123"}', () => requestBuddy("456 789 123")],
    ["GET", "/presence/all", undefined, () => getAllPresence()],
    [
      "POST",
      "/messages",
      '{"toUserId":2,"body":"hi Bob","attachments":[]}',
      () => sendMessage(BOB, "hi Bob", []),
    ],
    ["GET", "/messages/unread-counts", undefined, () => getUnreadCounts()],
    ["POST", "/messages/mark-read", '{"buddyId":2}', () => markAsRead(BOB)],
    ["GET", "/avatars/defaults", undefined, () => listDefaultAvatars()],
    ["PUT", "/me/avatar/default", '{"id":"coral"}', () => setDefaultAvatar("coral")],
  ])("%s %s %s", async (method, path, body, operation) => {
    signInAlice();
    await operation();
    expect(fetchSpy).toHaveBeenCalledTimes(1);
    const request = sent();
    expect([request.method, request.url, request.body]).toEqual([method, url(path), body]);
    expect(request.headers.get("Content-Type")).toBe(
      body === undefined ? null : "application/json",
    );
    expect(request.headers.get("Authorization")).toMatch(/^Bearer .+/);
  });

  it("hand back what the service holds", async () => {
    signInAlice();
    const control = stand.service.control;
    expect(await getMe()).toMatchObject({
      userId: ALICE,
      displayName: "Alice Adams",
      imId: "123 456 789",
    });
    await updateMe("Alice A");
    expect(control.userByEmail("alice@example.com")?.displayName).toBe("Alice A");
    expect((await listBuddies()).map((b) => b.userId).sort()).toEqual([2, 3]);
    const sentReply = await sendMessage(BOB, "hi Bob");
    expect(typeof sentReply.msgId).toBe("string");
    expect(control.messages({ userId: BOB }).map((m) => m.body)).toEqual(["hi Bob"]);
    const presence = await getAllPresence();
    expect(presence.find((p) => p.userId === BOB)).toMatchObject({
      state: "online",
      device: "desktop",
    });
  });

  it("accept and decline send the requester's id as fromUserId", async () => {
    const control = stand.service.control;
    control.addBuddyRequest(DAVE, ALICE);
    const helen = control.addUser({ email: "h@example.com", password: "pw", displayName: "H" });
    control.addBuddyRequest(helen.userId, ALICE);
    signInAlice();
    const pending = await listPending();
    expect(pending.map((p) => p.userId).sort()).toEqual([DAVE, helen.userId]);
    await acceptBuddy(DAVE);
    await declineBuddy(helen.userId);
    expect(sent(1).body).toBe(`{"fromUserId":${DAVE}}`);
    expect(sent(2).body).toBe(`{"fromUserId":${helen.userId}}`);
    expect(await listPending()).toEqual([]);
    expect((await listBuddies()).map((b) => b.userId).sort()).toEqual([2, 3, DAVE]);
  });
});

describe("getMessageHistory", () => {
  it.each<[string, Parameters<typeof getMessageHistory>, string]>([
    ["only buddy and limit", [BOB, undefined, 5], "buddyId=2&limit=5"],
    ["limit 0", [BOB, undefined, 0], "buddyId=2"],
    ["no limit", [BOB], "buddyId=2"],
    ["empty since and before", [BOB, "", 3, ""], "buddyId=2&limit=3"],
    [
      "every field",
      [BOB, 1_600_000_000, 10, 4_000_000_000],
      "buddyId=2&since=1600000000&limit=10&before=4000000000",
    ],
    ["since alone", [BOB, "1600000000"], "buddyId=2&since=1600000000"],
  ])("%s", async (_name, args, query) => {
    signInAlice();
    const reply = await getMessageHistory(...args);
    expect(sent().url).toBe(`${stand.service.url}/messages/history?${query}`);
    expect(stand.requests().at(-1)).toBe(`GET /messages/history?${query} -> 200`);
    expect(reply.messages).toEqual([]);
  });

  it("answers the service's newest messages", async () => {
    const control = stand.service.control;
    control.sendMessage({ fromUserId: ALICE, toUserId: BOB, body: "one" });
    control.sendMessage({ fromUserId: BOB, toUserId: ALICE, body: "two" });
    signInAlice();
    const { messages } = await getMessageHistory(BOB, undefined, 1);
    expect(messages).toHaveLength(1);
    expect(messages[0]).toMatchObject({ fromUserId: BOB, body: "two", attachments: [] });
  });
});

describe("fetchUserAvatar", () => {
  it.each<[string, unknown, string]>([
    ["version 0", 0, ""],
    ["no version", undefined, ""],
    ["a word", "x", ""],
    ["a negative version", -2, ""],
    ["version 3", 3, "?v=3"],
  ])("%s", async (_name, version, query) => {
    signInAlice();
    const picture = await fetchUserAvatar(BOB, version);
    expect(sent().url).toBe(`${stand.service.url}/users/2/avatar${query}`);
    expect(sent().cache).toBe("no-store");
    expect(picture.type).toBe("image/png");
    expect(picture.size).toBeGreaterThan(0);
  });

  it("a 401 announces the path without its query", async () => {
    setToken(stand.service.control.issueToken(ALICE, -60));
    await expect(fetchUserAvatar(BOB, 3)).rejects.toThrow(/^401 token expired$/);
    expect(emitted).toEqual([
      { event: "auth:required", payload: { reason: "http 401 /users/2/avatar" } },
    ]);
  });

  it("a user without a picture fails with the service's text", async () => {
    signInAlice();
    await expect(fetchUserAvatar(DAVE)).rejects.toThrow(/^404 no avatar$/);
    expect(emitted).toEqual([]);
  });
});

describe("uploads", () => {
  it("uploadAttachment sends one part 'file' under the file's own name, without a JSON type", async () => {
    signInAlice();
    const bytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3, 250, 0]);
    const stored = await uploadAttachment(
      new File([bytes], "Holiday photo.png", { type: "image/png" }),
    );
    const request = sent();
    expect([request.method, request.url]).toEqual(["POST", `${stand.service.url}/attachments`]);
    expect(request.headers.has("Content-Type")).toBe(false);
    expect([...request.headers.keys()]).toEqual(["authorization"]);
    expect(request.body).toBeInstanceOf(FormData);
    expect(stored).toMatchObject({
      filename: "Holiday photo.png",
      mime: "image/png",
      sha256: createHash("sha256").update(bytes).digest("hex"),
    });
    const download = await fetch(attachmentUrl(stored.id), {
      headers: { Authorization: `Bearer ${getToken()}` },
    });
    expect(new Uint8Array(await download.arrayBuffer())).toEqual(bytes);
  });

  it("uploadAttachment's 401 announces /attachments", async () => {
    setToken(stand.service.control.issueToken(ALICE, -60));
    await expect(uploadAttachment(new File(["x"], "x.txt"))).rejects.toThrow(/^401/);
    expect(emitted).toEqual([
      { event: "auth:required", payload: { reason: "http 401 /attachments" } },
    ]);
  });

  it("uploadMyAvatar sends the bytes with their type and the service takes the picture", async () => {
    signInAlice();
    const [ocean] = await listDefaultAvatars();
    const address = thumbnailUrl(ocean?.url ?? "");
    expect(address).toBeDefined();
    const thumbnail = await (
      await fetch(address ?? "", { headers: { Authorization: `Bearer ${getToken()}` } })
    ).blob();
    const before = stand.service.control.userByEmail("alice@example.com")?.avatarVersion ?? 0;
    const reply = await uploadMyAvatar(thumbnail);
    const upload = sent(2);
    expect([upload.method, upload.url]).toEqual(["PUT", `${stand.service.url}/me/avatar`]);
    expect(upload.headers.get("Content-Type")).toBe("image/png");
    expect(reply).toMatchObject({ ok: true, avatarVersion: before + 1 });
    const mine = await fetchUserAvatar(ALICE, before + 1);
    expect(new Uint8Array(await mine.arrayBuffer())).toEqual(
      new Uint8Array(await thumbnail.arrayBuffer()),
    );
  });

  it("uploadMyAvatar without a type sends application/octet-stream", async () => {
    signInAlice();
    await uploadMyAvatar(new Blob([new Uint8Array([1, 2, 3])])).catch(() => undefined);
    expect(sent().headers.get("Content-Type")).toBe("application/octet-stream");
  });
});

describe("without a token", () => {
  it.each<[string, () => Promise<unknown>]>([
    ["getMe", () => getMe()],
    ["sendMessage", () => sendMessage(BOB, "hi")],
    ["uploadAttachment", () => uploadAttachment(new File(["x"], "x.txt"))],
    ["fetchUserAvatar", () => fetchUserAvatar(BOB, 1)],
    ["uploadMyAvatar", () => uploadMyAvatar(new Blob(["x"], { type: "image/png" }))],
  ])("%s fails with missing token and sends nothing", async (_name, operation) => {
    const before = stand.requests().length;
    await expect(operation()).rejects.toThrow(/^missing token$/);
    expect(fetchSpy).not.toHaveBeenCalled();
    expect(stand.requests().length).toBe(before);
    expect(emitted).toEqual([]);
  });
});

describe("default avatars", () => {
  it("a reply without items gives an empty list", async () => {
    signInAlice();
    stand.service.control.forceResponse({
      path: "/avatars/defaults",
      status: 200,
      body: { other: 1 },
    });
    expect(await listDefaultAvatars()).toEqual([]);
  });

  it("the service's items carry thumbnail paths on its own origin", async () => {
    signInAlice();
    const items = await listDefaultAvatars();
    expect(items.map((item) => item.id)).toEqual([
      "sunrise",
      "ocean",
      "forest",
      "grape",
      "slate",
      "coral",
    ]);
    for (const item of items) expect(thumbnailUrl(item.url)).toBe(serviceUrl(item.url));
  });
});

describe("addresses", () => {
  beforeEach(() => setHttpBaseForTests("https://api.nuvik.im"));

  it("attachmentUrl encodes the id as one path component", () => {
    expect(attachmentUrl("att-1")).toBe("https://api.nuvik.im/attachments/att-1");
    expect(attachmentUrl("../a b/?#")).toBe("https://api.nuvik.im/attachments/..%2Fa%20b%2F%3F%23");
  });

  it.each<[string, string | undefined]>([
    ["/avatars/defaults/ocean.png", "https://api.nuvik.im/avatars/defaults/ocean.png"],
    ["/avatars/defaults/a@b.png", "https://api.nuvik.im/avatars/defaults/a@b.png"],
    ["@other.example/x", undefined],
    ["//other.example/x", undefined],
    ["/\\other.example/x", undefined],
    [".other.example/x", undefined],
    [":8443/x", undefined],
    ["avatars/x.png", undefined],
    ["", undefined],
  ])("thumbnailUrl(%j)", (path, expected) => {
    expect(thumbnailUrl(path)).toBe(expected);
  });

  it.each<[string, boolean]>([
    ["https://api.nuvik.im/avatars/x.png", true],
    ["https://API.nuvik.im:443/x", true],
    ["http://api.nuvik.im/x", false],
    ["https://api.nuvik.im.other.example/x", false],
    ["https://api.nuvik.im@other.example/x", false],
    ["https://api.nuvik.im:8443/x", false],
    ["not a url", false],
  ])("isOwnServiceUrl(%j) is %s", (address, own) => {
    expect(isOwnServiceUrl(address)).toBe(own);
  });
});
