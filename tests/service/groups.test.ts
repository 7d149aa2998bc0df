// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;
let ids: { alice: number; bob: number; carol: number; dave: number };

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(() => {
  service.control.reset();
  ids = {
    alice: userIdOf(service, "alice@example.com"),
    bob: userIdOf(service, "bob@example.com"),
    carol: userIdOf(service, "carol@example.com"),
    dave: userIdOf(service, "dave@example.com"),
  };
});

async function connect(name: "alice" | "bob" | "carol" | "dave"): Promise<TestSocket> {
  return TestSocket.signedIn(service, await login(service, `${name}@example.com`));
}

// Alice creates a session with Bob and Carol, who both join as the client does on an invite.
async function threeInASession() {
  const alice = await connect("alice");
  const bob = await connect("bob");
  const carol = await connect("carol");
  alice.send("CREATE_GROUP_SESSION", { inviteUserIds: [ids.bob, ids.carol] });
  const { sessionId } = await alice.next("GROUP_SESSION_CREATED");
  expect(typeof sessionId).toBe("string");
  for (const invitee of [bob, carol]) {
    const invite = await invitee.next("GROUP_INVITE");
    expect(invite).toEqual({ sessionId, fromUserId: ids.alice, fromName: "Alice Adams" });
    invitee.send("JOIN_GROUP_SESSION", { sessionId });
    await invitee.next("GROUP_SESSION_JOINED");
  }
  return { alice, bob, carol, sessionId: String(sessionId) };
}

describe("group chats", () => {
  it("creates a session, invites both and tells who joins", async () => {
    const alice = await connect("alice");
    const bob = await connect("bob");
    const carol = await connect("carol");
    alice.send("CREATE_GROUP_SESSION", { inviteUserIds: [ids.bob, ids.carol] });
    const { sessionId } = await alice.next("GROUP_SESSION_CREATED");
    expect(String(sessionId)).toMatch(/^[A-Za-z0-9_-]+$/);
    await bob.next("GROUP_INVITE");
    await carol.next("GROUP_INVITE");

    bob.send("JOIN_GROUP_SESSION", { sessionId });
    expect(await bob.next("GROUP_SESSION_JOINED")).toEqual({
      sessionId,
      memberNames: ["Alice Adams"],
    });
    expect(await alice.next("GROUP_PARTICIPANT_JOINED")).toEqual({
      sessionId,
      userId: ids.bob,
      name: "Bob Brown",
      tsUnix: expect.any(Number),
    });

    carol.send("JOIN_GROUP_SESSION", { sessionId });
    expect(await carol.next("GROUP_SESSION_JOINED")).toEqual({
      sessionId,
      memberNames: ["Alice Adams", "Bob Brown"],
    });
    for (const other of [alice, bob]) {
      expect(await other.next("GROUP_PARTICIPANT_JOINED")).toMatchObject({
        userId: ids.carol,
        name: "Carol Clark",
      });
    }
    expect(service.control.groups()).toMatchObject([
      { sessionId, creatorId: ids.alice, members: [ids.alice, ids.bob, ids.carol] },
    ]);
  });

  it("sends every message to every member, the sender included, in order", async () => {
    const { alice, bob, carol, sessionId } = await threeInASession();
    const turns: [TestSocket, string][] = [
      [alice, "first"],
      [bob, "second"],
      [alice, "third"],
    ];
    for (const [sender, body] of turns) {
      const afterSeq = service.control.lastFrameSeq();
      sender.send("GROUP_MSG_SEND", { sessionId, body, clientMsgId: body, attachments: [] });
      await service.control.waitForFrame({ type: "GROUP_MSG_SEND", afterSeq });
    }

    for (const member of [alice, bob, carol]) {
      const got = [];
      for (let i = 0; i < 3; i++) got.push(await member.next("GROUP_MSG_RECV"));
      expect(got.map((m) => m.body)).toEqual(["first", "second", "third"]);
      expect(got[1]).toEqual({
        sessionId,
        msgId: expect.stringMatching(/.+/),
        fromUserId: ids.bob,
        fromName: "Bob Brown",
        body: "second",
        tsUnix: expect.any(Number),
      });
    }
    const msgIds = service.control.groups()[0]?.messages.map((m) => m.msgId) ?? [];
    expect(new Set(msgIds).size).toBe(3);
  });

  it("tells the others when a member leaves or disconnects, and ends with the last", async () => {
    const { alice, bob, carol, sessionId } = await threeInASession();
    bob.send("LEAVE_GROUP_SESSION", { sessionId });
    for (const other of [alice, carol]) {
      expect(await other.next("GROUP_PARTICIPANT_LEFT")).toEqual({
        sessionId,
        userId: ids.bob,
        name: "Bob Brown",
        reason: "left",
        tsUnix: expect.any(Number),
      });
    }
    // Someone who left hears nothing more of the session.
    alice.send("GROUP_MSG_SEND", {
      sessionId,
      body: "still here",
      clientMsgId: "",
      attachments: [],
    });
    await carol.next("GROUP_MSG_RECV");
    expect(service.control.frames({ userId: ids.bob, type: "GROUP_MSG_RECV" })).toEqual([]);

    carol.ws.terminate();
    expect(await alice.next("GROUP_PARTICIPANT_LEFT")).toMatchObject({
      userId: ids.carol,
      reason: "disconnected",
    });
    alice.send("LEAVE_GROUP_SESSION", { sessionId });
    await service.control.waitForFrame({ type: "LEAVE_GROUP_SESSION", userId: ids.alice });
    expect(service.control.groups()).toEqual([]);
  });

  it("lets only invited users join and only members send", async () => {
    const { alice, sessionId } = await threeInASession();
    const dave = await connect("dave");
    dave.send("JOIN_GROUP_SESSION", { sessionId });
    dave.send("GROUP_MSG_SEND", { sessionId, body: "let me in", clientMsgId: "", attachments: [] });
    await service.control.waitForFrame({ type: "GROUP_MSG_SEND", userId: ids.dave });
    alice.send("GROUP_MSG_SEND", {
      sessionId,
      body: "members only",
      clientMsgId: "",
      attachments: [],
    });
    expect((await alice.next("GROUP_MSG_RECV")).body).toBe("members only");
    expect(service.control.frames({ userId: ids.dave, dir: "toClient" })).toEqual([]);
    expect(service.control.groups()[0]?.members).not.toContain(ids.dave);
  });

  it("repeats an invitation when an invitee connects later", async () => {
    const alice = await connect("alice");
    alice.send("CREATE_GROUP_SESSION", { inviteUserIds: [ids.bob, ids.carol, ids.dave] });
    const { sessionId } = await alice.next("GROUP_SESSION_CREATED");
    // Dave is not Alice's buddy and was left out.
    expect(service.control.groups()[0]?.invited).toEqual([ids.bob, ids.carol]);
    const bob = await connect("bob");
    expect(await bob.next("GROUP_INVITE")).toMatchObject({ sessionId, fromUserId: ids.alice });
  });
});
