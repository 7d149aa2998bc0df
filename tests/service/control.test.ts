// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { eventually } from "../../ui/testing/eventually";
import { api, login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;

beforeAll(async () => {
  service = await startStandIn({ port: 0, controlPort: 0 });
});
afterAll(() => service.stop());
beforeEach(() => service.control.reset());

async function controlCall(base: string, method: string, path: string, body?: unknown) {
  const res = await fetch(`${base}/_control${path}`, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return { status: res.status, json: (await res.json()) as unknown };
}

describe("forced answers and delays", () => {
  it("answers a route with a given status the next N times, for one method", async () => {
    const token = await login(service, "alice@example.com");
    service.control.forceResponse({ path: "/buddies", status: 503, body: "maintenance", times: 2 });
    service.control.forceResponse({
      path: "/messages*",
      method: "POST",
      status: 500,
      body: { error: "boom" },
    });

    for (let i = 0; i < 2; i++) {
      const forced = await api(service, "GET", "/buddies", {
        token,
        headers: { Origin: "nuvik://localhost" },
      });
      expect(forced.status).toBe(503);
      expect(forced.text).toBe("maintenance");
      expect(forced.headers.get("access-control-allow-origin")).toBe("nuvik://localhost");
    }
    expect((await api(service, "GET", "/buddies", { token })).status).toBe(200);

    const post = await api(service, "POST", "/messages/mark-read", { token, body: { buddyId: 2 } });
    expect(post.status).toBe(500);
    expect(post.json).toEqual({ error: "boom" });
    expect((await api(service, "GET", "/messages/unread-counts", { token })).status).toBe(200);
    // Forced answers apply before the sign-in check.
    expect((await api(service, "POST", "/messages", { body: {} })).status).toBe(500);

    service.control.clearOverrides();
    expect(
      (await api(service, "POST", "/messages/mark-read", { token, body: { buddyId: 2 } })).status,
    ).toBe(200);
  });

  it("holds a delayed route while other requests are answered", async () => {
    const token = await login(service, "alice@example.com");
    service.control.delayRoute({ path: "/buddies", ms: 1500, times: 1 });
    let delayedDone = false;
    const delayed = api(service, "GET", "/buddies", { token }).then((reply) => {
      delayedDone = true;
      return reply;
    });
    expect((await api(service, "GET", "/me", { token })).status).toBe(200);
    expect(delayedDone).toBe(false);
    expect((await delayed).status).toBe(200);
    expect(service.control.overrides()[0]).toMatchObject({ kind: "delay", remaining: 0 });
  });

  it("answers with further headers, such as a redirect to another origin", async () => {
    service.control.forceResponse({
      path: "/auth/login",
      method: "POST",
      status: 307,
      headers: { Location: "http://127.0.0.1:9/auth/login", "X-Extra": "yes" },
      times: 1,
    });
    const redirected = await fetch(`${service.url}/auth/login`, {
      method: "POST",
      headers: { Origin: "nuvik://localhost", "Content-Type": "application/json" },
      body: JSON.stringify({ email: "alice@example.com", password: "password" }),
      redirect: "manual",
    });
    expect(redirected.status).toBe(307);
    expect(redirected.headers.get("location")).toBe("http://127.0.0.1:9/auth/login");
    expect(redirected.headers.get("x-extra")).toBe("yes");
    expect(redirected.headers.get("access-control-allow-origin")).toBe("nuvik://localhost");
    expect((await login(service, "alice@example.com")).split(".")).toHaveLength(3);
  });

  it.each<[string, Record<string, unknown>]>([
    ["a name that is no header name", { "Bad Name": "x" }],
    ["a value over two lines", { Location: "http://a/\r\nSet-Cookie: x=1" }],
  ])("refuses a forced answer with %s", (_, headers) => {
    expect(() =>
      service.control.forceResponse({
        path: "/me",
        status: 302,
        headers: headers as Record<string, string>,
      }),
    ).toThrow(/header/);
    expect(service.control.overrides()).toEqual([]);
  });

  it("can hold the WebSocket upgrade and never answer it, while other requests are answered", async () => {
    const id = service.control.holdRoute({ path: "/ws", times: 1 });
    let settled = false;
    const held = TestSocket.open(service).then(
      () => (settled = true),
      () => (settled = true),
    );
    const token = await login(service, "alice@example.com");
    expect((await api(service, "GET", "/me", { token })).status).toBe(200);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(settled).toBe(false);
    expect(service.control.upgrades().at(-1)?.accepted).toBe(false);
    expect(service.control.overrides()).toContainEqual(
      expect.objectContaining({ id, kind: "hold", remaining: 0 }),
    );
    // The next upgrade is answered.
    const next = await TestSocket.open(service);
    next.close();
    void held;
  });

  it("can refuse the WebSocket upgrade", async () => {
    service.control.forceResponse({ path: "/ws", status: 503, body: "down", times: 1 });
    const refused = await TestSocket.open(service).catch((error: unknown) => error);
    expect(String(refused)).toContain("503");
    await TestSocket.open(service);
  });
});

describe("sockets", () => {
  it("sends raw frames, even invalid or huge ones", async () => {
    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    const aliceId = userIdOf(service, "alice@example.com");
    const huge = JSON.stringify({ type: "MSG_RECV", data: { body: "x".repeat(300_000) } });
    expect(service.control.sendRaw({ userId: aliceId, text: "{broken" })).toBe(1);
    expect(service.control.sendRaw({ userId: aliceId, text: huge })).toBe(1);
    expect(String((await alice.next("MSG_RECV")).body)).toHaveLength(300_000);
    expect(alice.texts).toEqual(["{broken", huge]);
  });

  it("sends a burst of raw frames in order, never ahead of its rate", async () => {
    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    const aliceId = userIdOf(service, "alice@example.com");
    const texts = ["{not json", JSON.stringify({ type: "NO_SUCH_TYPE", data: {} })];

    const result = await service.control.sendBurst({
      userId: aliceId,
      texts,
      count: 41,
      perSecond: 200,
    });
    expect(result.sent).toBe(41);
    // The 41st frame is due 200 ms after the first.
    expect(result.durationMs).toBeGreaterThanOrEqual(200);
    await eventually(() => expect(alice.texts).toHaveLength(41));
    expect(alice.texts).toEqual(Array.from({ length: 41 }, (_, i) => texts[i % 2]));

    // Nobody connected: nothing sent, and the burst still ends.
    expect(
      await service.control.sendBurst({ userId: 4, texts, count: 5, perSecond: 1000 }),
    ).toMatchObject({ sent: 0 });
    const refusals = [
      { texts: [], count: 1, perSecond: 10 },
      { texts, count: -1, perSecond: 10 },
      { texts, count: 1.5, perSecond: 10 },
      { texts, count: 1, perSecond: 0 },
    ];
    for (const burst of refusals) {
      expect(() => service.control.sendBurst(burst), JSON.stringify(burst)).toThrow();
    }
  });

  it("closes a user's sockets with a code and reason, or cuts them off", async () => {
    const aliceToken = await login(service, "alice@example.com");
    const aliceId = userIdOf(service, "alice@example.com");
    const first = await TestSocket.signedIn(service, aliceToken);
    const second = await TestSocket.signedIn(service, aliceToken);
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));

    expect(service.control.closeSockets({ userId: aliceId, code: 1008, reason: "bad token" })).toBe(
      2,
    );
    expect(await first.closed).toEqual({ code: 1008, reason: "bad token" });
    expect(await second.closed).toEqual({ code: 1008, reason: "bad token" });
    expect(bob.ws.readyState).toBe(bob.ws.OPEN);

    expect(service.control.terminateSockets({ userId: userIdOf(service, "bob@example.com") })).toBe(
      1,
    );
    // No close frame: the client sees an abnormal closure.
    expect((await bob.closed).code).toBe(1006);
    expect(() => service.control.closeSockets({ code: 1006 })).toThrow();
  });

  it("cuts a user's socket off right after a message, before its acknowledgement", async () => {
    const token = await login(service, "alice@example.com");
    const aliceId = userIdOf(service, "alice@example.com");
    const bobId = userIdOf(service, "bob@example.com");
    const socket = await TestSocket.signedIn(service, token);
    const base = service.controlUrl ?? "";
    const rule = { userId: aliceId, type: "MSG_RECV" };
    expect((await controlCall(base, "POST", "/sockets/cut-off-after", rule)).status).toBe(200);
    service.control.sendRaw({ userId: aliceId, text: '{"type":"TYPING_UPDATE","data":{}}' });
    const { msgId } = service.control.sendMessage({
      fromUserId: bobId,
      toUserId: aliceId,
      body: "hi",
    });

    // The message arrives, then the connection is gone without a close frame.
    expect((await socket.next("MSG_RECV")).msgId).toBe(msgId);
    expect((await socket.closed).code).toBe(1006);
    expect(socket.types()).toEqual(["TYPING_UPDATE", "MSG_RECV"]);
    // Unacknowledged, it comes again on the next HELLO, and the rule was used up.
    const again = await TestSocket.signedIn(service, token);
    expect((await again.next("MSG_RECV")).msgId).toBe(msgId);
    expect(again.ws.readyState).toBe(again.ws.OPEN);

    for (const bad of [
      { userId: 99, type: "MSG_RECV" },
      { ...rule, type: "" },
      { ...rule, times: 0 },
    ]) {
      expect(() => service.control.cutOffAfter(bad), JSON.stringify(bad)).toThrow();
    }
  });

  it("stops listening and comes back on the same port with the state kept", async () => {
    const token = await login(service, "alice@example.com");
    const socket = await TestSocket.signedIn(service, token);
    await service.control.stopListening();
    expect((await socket.closed).code).toBe(1006);
    expect(service.control.isListening()).toBe(false);
    await expect(fetch(`${service.url}/me`)).rejects.toThrow();

    // The extra control port stays reachable meanwhile.
    const base = service.controlUrl ?? "";
    expect((await controlCall(base, "GET", "/listening")).json).toEqual({ listening: false });
    expect((await controlCall(base, "POST", "/listening/start")).status).toBe(200);
    expect((await api(service, "GET", "/me", { token })).status).toBe(200);
    await TestSocket.signedIn(service, token);
  });
});

describe("the control API over HTTP", () => {
  it("adds accounts and links, injects messages and reads frames and acks", async () => {
    const base = service.url;
    const created = await controlCall(base, "POST", "/users", {
      email: "erin@example.com",
      password: "secret",
      displayName: "Erin",
      imId: "111 222 333",
    });
    expect(created.json).toMatchObject({ imId: "111 222 333", online: false });
    const erinId = (created.json as { userId: number }).userId;
    const aliceId = userIdOf(service, "alice@example.com");
    await controlCall(base, "POST", "/buddies", { userId: erinId, buddyId: aliceId });

    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    await controlCall(base, "POST", "/presence", { userId: erinId, state: "busy", note: "Busy!" });
    expect(await alice.next("PRESENCE_UPDATE", (d) => d.userId === erinId)).toMatchObject({
      state: "busy",
      note: "Busy!",
    });

    const injected = await controlCall(base, "POST", "/messages", {
      fromUserId: erinId,
      toUserId: aliceId,
      body: "from the control API",
    });
    const msgId = (injected.json as { msgId: string }).msgId;
    expect((await alice.next("MSG_RECV")).msgId).toBe(msgId);
    alice.send("MSG_ACK", { msgId });

    const ack = await fetch(`${base}/_control/frames/wait?type=MSG_ACK&userId=${aliceId}`);
    expect(((await ack.json()) as { text: string }).text).toContain(msgId);
    expect((await controlCall(base, "GET", `/acks?userId=${aliceId}`)).json).toMatchObject([
      { msgId, valid: true },
    ]);
    const frames = await controlCall(base, "GET", `/frames?userId=${aliceId}&dir=toClient`);
    const types = (frames.json as { frames: { type: string }[] }).frames.map((f) => f.type);
    expect(types).toEqual(["PRESENCE_UPDATE", "MSG_RECV"]);

    const burst = { userId: aliceId, texts: ["a", "b"], count: 3, perSecond: 100 };
    expect((await controlCall(base, "POST", "/sockets/burst", burst)).json).toMatchObject({
      sent: 3,
    });
    await eventually(() => expect(alice.texts.slice(-3)).toEqual(["a", "b", "a"]));
    const refused = await fetch(`${base}/_control/sockets/burst`, {
      method: "POST",
      body: JSON.stringify({ ...burst, texts: ["a", 1] }),
    });
    expect(refused.status).toBe(400);

    const closed = await controlCall(base, "POST", "/sockets/close", {
      userId: aliceId,
      code: 4000,
      reason: "policy",
    });
    expect(closed.json).toEqual({ count: 1 });
    expect(await alice.closed).toEqual({ code: 4000, reason: "policy" });
  });

  it("forces answers and resets to the seed", async () => {
    const base = service.url;
    await controlCall(base, "POST", "/overrides/response", {
      path: "/auth/login",
      status: 500,
      body: "down",
      times: 1,
    });
    const failed = await api(service, "POST", "/auth/login", {
      body: { email: "alice@example.com", password: "password" },
    });
    expect(failed.status).toBe(500);
    const withHeaders = await controlCall(base, "POST", "/overrides/response", {
      path: "/me",
      status: 302,
      headers: { Location: "http://127.0.0.1:9/me" },
      times: 1,
    });
    expect(withHeaders.status).toBe(200);
    const moved = await fetch(`${base}/me`, { redirect: "manual" });
    expect([moved.status, moved.headers.get("location")]).toEqual([302, "http://127.0.0.1:9/me"]);
    for (const headers of ["Location: x", { Location: 9 }]) {
      const refused = await fetch(`${base}/_control/overrides/response`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ path: "/me", status: 302, headers }),
      });
      expect(refused.status).toBe(400);
    }
    await controlCall(base, "POST", "/users", {
      email: "temp@example.com",
      password: "x",
      displayName: "Temp",
    });
    expect((await controlCall(base, "POST", "/reset", {})).status).toBe(200);
    const users = (await controlCall(base, "GET", "/users")).json as { email: string }[];
    expect(users.map((u) => u.email)).toEqual([
      "alice@example.com",
      "bob@example.com",
      "carol@example.com",
      "dave@example.com",
    ]);
    await controlCall(base, "POST", "/reset", { seed: false });
    expect((await controlCall(base, "GET", "/users")).json).toEqual([]);
  });

  it("stays out of reach of the page rules: no CORS headers on control answers", async () => {
    const res = await fetch(`${service.url}/_control/users`, {
      headers: { Origin: "nuvik://localhost" },
    });
    expect(res.status).toBe(200);
    expect(res.headers.get("access-control-allow-origin")).toBeNull();
  });
});

describe("an empty instance", () => {
  it("starts without accounts and takes new ones through the control API", async () => {
    const empty = await startStandIn({ port: 0, seed: false });
    try {
      expect(empty.control.users()).toEqual([]);
      const a = empty.control.addUser({ email: "a@x.test", password: "pw", displayName: "A" });
      const b = empty.control.addUser({ email: "b@x.test", password: "pw", displayName: "B" });
      empty.control.linkBuddies(a.userId, b.userId);
      const token = await login(empty, "a@x.test", "pw");
      const buddies = await api(empty, "GET", "/buddies", { token });
      expect(buddies.json).toEqual([{ userId: b.userId, displayName: "B", imId: b.imId }]);
    } finally {
      await empty.stop();
    }
  });
});
