// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { api, login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(() => service.control.reset());

describe("buddies", () => {
  it("lists the seeded buddies of alice and none of dave", async () => {
    const alice = await login(service, "alice@example.com");
    expect((await api(service, "GET", "/buddies", { token: alice })).json).toEqual([
      {
        userId: userIdOf(service, "bob@example.com"),
        displayName: "Bob Brown",
        imId: "234 567 891",
      },
      {
        userId: userIdOf(service, "carol@example.com"),
        displayName: "Carol Clark",
        imId: "345 678 912",
      },
    ]);
    const dave = await login(service, "dave@example.com");
    expect((await api(service, "GET", "/buddies", { token: dave })).json).toEqual([]);
  });

  it("requests by IM ID, tells the target, and links both sides on accept", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const daveId = userIdOf(service, "dave@example.com");
    const aliceToken = await login(service, "alice@example.com");
    const daveToken = await login(service, "dave@example.com");
    const alice = await TestSocket.signedIn(service, aliceToken);
    const dave = await TestSocket.signedIn(service, daveToken);

    const request = await api(service, "POST", "/buddies/request", {
      token: daveToken,
      body: { imId: "123456789" },
    });
    expect(request.status).toBe(200);
    expect(await alice.next("BUDDY_ADDED")).toEqual({});
    const pending = await api(service, "GET", "/buddies/pending", { token: aliceToken });
    expect(pending.json).toEqual([
      { userId: daveId, displayName: "Dave Davis", imId: "456 789 123" },
    ]);

    const again = await api(service, "POST", "/buddies/request", {
      token: daveToken,
      body: { imId: "123 456 789" },
    });
    expect(again.status).toBe(409);

    const accept = await api(service, "POST", "/buddies/accept", {
      token: aliceToken,
      body: { fromUserId: daveId },
    });
    expect(accept.status).toBe(200);
    await dave.next("BUDDY_ADDED");
    await alice.next("BUDDY_ADDED");
    // The new buddies see each other online at once.
    expect(await dave.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      state: "online",
    });
    const daveBuddies = await api(service, "GET", "/buddies", { token: daveToken });
    expect((daveBuddies.json as { userId: number }[]).map((b) => b.userId)).toEqual([aliceId]);
    expect((await api(service, "GET", "/buddies/pending", { token: aliceToken })).json).toEqual([]);

    const already = await api(service, "POST", "/buddies/request", {
      token: aliceToken,
      body: { imId: "456 789 123" },
    });
    expect(already.status).toBe(409);
    expect(already.text).toBe("you are already buddies");
  });

  it("declines a request without linking anyone", async () => {
    const daveId = userIdOf(service, "dave@example.com");
    const bobToken = await login(service, "bob@example.com");
    const daveToken = await login(service, "dave@example.com");
    await api(service, "POST", "/buddies/request", {
      token: daveToken,
      body: { imId: "234 567 891" },
    });
    const decline = await api(service, "POST", "/buddies/decline", {
      token: bobToken,
      body: { fromUserId: daveId },
    });
    expect(decline.status).toBe(200);
    expect((await api(service, "GET", "/buddies/pending", { token: bobToken })).json).toEqual([]);
    expect((await api(service, "GET", "/buddies", { token: daveToken })).json).toEqual([]);
    const twice = await api(service, "POST", "/buddies/decline", {
      token: bobToken,
      body: { fromUserId: daveId },
    });
    expect(twice.status).toBe(404);
  });

  it("answers unknown IM IDs and oneself with a short text", async () => {
    const alice = await login(service, "alice@example.com");
    const unknown = await api(service, "POST", "/buddies/request", {
      token: alice,
      body: { imId: "999 999 999" },
    });
    expect(unknown.status).toBe(404);
    expect(unknown.text).toBe("user not found");
    const self = await api(service, "POST", "/buddies/request", {
      token: alice,
      body: { imId: "123 456 789" },
    });
    expect(self.status).toBe(409);
    expect(self.text).toBe("you cannot add yourself");
  });

  it("links at once when the other side had already asked", async () => {
    const aliceToken = await login(service, "alice@example.com");
    const daveToken = await login(service, "dave@example.com");
    const dave = await TestSocket.signedIn(service, daveToken);
    await api(service, "POST", "/buddies/request", {
      token: daveToken,
      body: { imId: "123 456 789" },
    });
    const back = await api(service, "POST", "/buddies/request", {
      token: aliceToken,
      body: { imId: "456 789 123" },
    });
    expect(back.json).toEqual({ ok: true, status: "linked" });
    await dave.next("BUDDY_ADDED");
    expect(service.control.userByEmail("dave@example.com")?.buddies).toEqual([
      userIdOf(service, "alice@example.com"),
    ]);
  });
});
