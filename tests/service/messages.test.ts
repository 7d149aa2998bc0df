// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { api, login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;
let alice: string;
let bob: string;
let aliceId: number;
let bobId: number;

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(async () => {
  service.control.reset();
  alice = await login(service, "alice@example.com");
  bob = await login(service, "bob@example.com");
  aliceId = userIdOf(service, "alice@example.com");
  bobId = userIdOf(service, "bob@example.com");
});

async function send(token: string, toUserId: number, body: string) {
  const reply = await api(service, "POST", "/messages", {
    token,
    body: { toUserId, body, attachments: [] },
  });
  expect(reply.status).toBe(200);
  return reply.json as { msgId: string; timestamp: number };
}

describe("one-to-one messages", () => {
  it("delivers a posted message to the recipient's socket with every field", async () => {
    const bobSocket = await TestSocket.signedIn(service, bob);
    const before = Math.floor(Date.now() / 1000);
    const sent = await send(alice, bobId, "hello bob");
    const after = Math.floor(Date.now() / 1000);

    expect(typeof sent.msgId).toBe("string");
    expect(sent.msgId).not.toBe("");
    expect(Number.isInteger(sent.timestamp)).toBe(true);
    expect(sent.timestamp).toBeGreaterThanOrEqual(before);
    expect(sent.timestamp).toBeLessThanOrEqual(after);

    const frame = await bobSocket.next("MSG_RECV");
    expect(frame).toEqual({
      fromUserId: aliceId,
      body: "hello bob",
      msgId: sent.msgId,
      tsUnix: sent.timestamp,
      attachments: [],
    });
  });

  it("reaches every socket of the recipient, and the acknowledgement is recorded", async () => {
    const first = await TestSocket.signedIn(service, bob);
    const second = await TestSocket.signedIn(service, bob, "web");
    const sent = await send(alice, bobId, "two sockets");
    await first.next("MSG_RECV");
    await second.next("MSG_RECV");

    first.send("MSG_ACK", { msgId: sent.msgId });
    await service.control.waitForFrame({ type: "MSG_ACK", dir: "fromClient", userId: bobId });
    expect(service.control.acks({ userId: bobId })).toMatchObject([
      { msgId: sent.msgId, userId: bobId, valid: true },
    ]);
    expect(service.control.messages({ userId: bobId })[0]?.ackedAt).not.toBeNull();
  });

  it("refuses messages to strangers, to oneself and without content", async () => {
    const dave = userIdOf(service, "dave@example.com");
    const toStranger = await api(service, "POST", "/messages", {
      token: alice,
      body: { toUserId: dave, body: "hi", attachments: [] },
    });
    expect(toStranger.status).toBe(403);
    expect(toStranger.text).toBe("you can only message your buddies");

    const toSelf = await api(service, "POST", "/messages", {
      token: alice,
      body: { toUserId: aliceId, body: "hi" },
    });
    expect(toSelf.status).toBe(400);

    const blank = await api(service, "POST", "/messages", {
      token: alice,
      body: { toUserId: bobId, body: "   ", attachments: [] },
    });
    expect(blank.status).toBe(400);
    expect(blank.text).toBe("empty message");
    expect(service.control.messages()).toHaveLength(0);
  });

  it("counts acknowledged unread messages per sender until mark-read", async () => {
    const carol = await login(service, "carol@example.com");
    const sent = [
      await send(alice, bobId, "one"),
      await send(alice, bobId, "two"),
      await send(carol, bobId, "three"),
    ];
    // Not yet acknowledged: these come again after the next HELLO and are counted then.
    const waiting = await api(service, "GET", "/messages/unread-counts", { token: bob });
    expect(waiting.json).toEqual({ unreadCounts: {} });

    const socket = await TestSocket.signedIn(service, bob);
    for (const message of sent) {
      await socket.next("MSG_RECV");
      socket.send("MSG_ACK", { msgId: message.msgId });
      await service.control.waitForFrame({ type: "MSG_ACK", dir: "fromClient", userId: bobId });
    }
    socket.ws.close();

    const counts = await api(service, "GET", "/messages/unread-counts", { token: bob });
    expect(counts.json).toEqual({
      unreadCounts: { [String(aliceId)]: 2, [String(userIdOf(service, "carol@example.com"))]: 1 },
    });

    const marked = await api(service, "POST", "/messages/mark-read", {
      token: bob,
      body: { buddyId: aliceId },
    });
    expect(marked.status).toBe(200);
    expect(marked.json).toMatchObject({ ok: true, marked: 2 });

    const afterwards = await api(service, "GET", "/messages/unread-counts", { token: bob });
    expect(afterwards.json).toEqual({
      unreadCounts: { [String(userIdOf(service, "carol@example.com"))]: 1 },
    });
    // The sender's own counts never include what it sent.
    const aliceCounts = await api(service, "GET", "/messages/unread-counts", { token: alice });
    expect(aliceCounts.json).toEqual({ unreadCounts: {} });
  });

  it("returns the newest messages of a conversation, oldest first, within the limit", async () => {
    const ids: string[] = [];
    for (let i = 1; i <= 5; i++) {
      const token = i % 2 === 1 ? alice : bob;
      const to = i % 2 === 1 ? bobId : aliceId;
      ids.push((await send(token, to, `message ${i}`)).msgId);
    }
    // Another conversation stays out.
    await send(alice, userIdOf(service, "carol@example.com"), "not for bob");

    const all = await api(service, "GET", `/messages/history?buddyId=${bobId}&limit=250`, {
      token: alice,
    });
    const messages = (all.json as { messages: Record<string, unknown>[] }).messages;
    expect(messages.map((m) => m.body)).toEqual([1, 2, 3, 4, 5].map((i) => `message ${i}`));
    expect(messages[0]).toEqual({
      id: ids[0],
      fromUserId: aliceId,
      body: "message 1",
      tsUnix: expect.any(Number),
      attachments: [],
    });
    expect(messages[1]?.fromUserId).toBe(bobId);

    const limited = await api(service, "GET", `/messages/history?buddyId=${aliceId}&limit=2`, {
      token: bob,
    });
    const newest = (limited.json as { messages: { id: string }[] }).messages;
    expect(newest.map((m) => m.id)).toEqual(ids.slice(3));

    const before = await api(
      service,
      "GET",
      `/messages/history?buddyId=${bobId}&limit=2&before=${ids[3] ?? ""}`,
      { token: alice },
    );
    expect((before.json as { messages: { id: string }[] }).messages.map((m) => m.id)).toEqual(
      ids.slice(1, 3),
    );
  });

  it("delivers messages sent while offline on the next HELLO, until acknowledged", async () => {
    const first = await send(alice, bobId, "while you were out");
    const second = await send(alice, bobId, "and another");

    const socket = await TestSocket.signedIn(service, bob);
    const a = await socket.next("MSG_RECV");
    const b = await socket.next("MSG_RECV");
    expect([a.msgId, b.msgId]).toEqual([first.msgId, second.msgId]);
    expect(a.body).toBe("while you were out");
    socket.send("MSG_ACK", { msgId: first.msgId });
    await service.control.waitForFrame({ type: "MSG_ACK", dir: "fromClient", userId: bobId });
    await socket.close();

    // Only the message that was not acknowledged comes again.
    const again = await TestSocket.signedIn(service, bob);
    const redelivered = await again.next("MSG_RECV");
    expect(redelivered.msgId).toBe(second.msgId);
    const received = service.control.frames({ userId: bobId, type: "MSG_RECV", dir: "toClient" });
    expect(received.filter((f) => f.socketId !== received[0]?.socketId)).toHaveLength(1);
  });
});
