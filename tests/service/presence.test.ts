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

describe("presence", () => {
  it("lists the presence of the caller's buddies only", async () => {
    const alice = await login(service, "alice@example.com");
    const reply = await api(service, "GET", "/presence/all", { token: alice });
    expect(reply.status).toBe(200);
    expect(reply.json).toEqual([
      {
        userId: userIdOf(service, "bob@example.com"),
        state: "online",
        note: "",
        nowPlaying: "Blue in Green",
        device: "desktop",
        avatarVersion: 1,
      },
      {
        userId: userIdOf(service, "carol@example.com"),
        state: "away",
        note: "Back at two",
        nowPlaying: "",
        device: "web",
        avatarVersion: 1,
      },
    ]);
    const dave = await login(service, "dave@example.com");
    expect((await api(service, "GET", "/presence/all", { token: dave })).json).toEqual([]);
  });

  it("fans out HELLO, every PRESENCE_REPORT and the last close to the buddies", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    await TestSocket.signedIn(service, await login(service, "dave@example.com"));

    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toEqual({
      userId: aliceId,
      state: "online",
      note: "",
      nowPlaying: "",
      avatarVersion: 1,
      device: "desktop",
    });

    alice.send("PRESENCE_REPORT", { state: "busy", note: "In a meeting", nowPlaying: "Song" });
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      state: "busy",
      note: "In a meeting",
      nowPlaying: "Song",
      device: "desktop",
    });
    alice.send("PRESENCE_REPORT", { state: "busy", note: "In a meeting", nowPlaying: "Song" });
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      state: "busy",
    });

    // A state the service does not know changes nothing.
    const afterSeq = service.control.lastFrameSeq();
    alice.send("PRESENCE_REPORT", { state: "sleeping", note: "", nowPlaying: "" });
    await service.control.waitForFrame({ type: "PRESENCE_REPORT", dir: "fromClient", afterSeq });
    expect(service.control.userByEmail("alice@example.com")?.presence.state).toBe("busy");

    await alice.close();
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toEqual({
      userId: aliceId,
      state: "offline",
      note: "",
      nowPlaying: "",
      avatarVersion: 1,
      device: "",
    });
    // Dave is nobody's buddy and heard none of it.
    expect(
      service.control.frames({ userId: userIdOf(service, "dave@example.com"), dir: "toClient" }),
    ).toEqual([]);
  });

  it("goes offline only when the user's last socket closes", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const token = await login(service, "alice@example.com");
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    const desktop = await TestSocket.signedIn(service, token, "desktop");
    await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId && d.device === "desktop");
    const web = await TestSocket.signedIn(service, token, "web");
    await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId && d.device === "web");

    await web.close();
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      state: "online",
      device: "desktop",
    });
    await desktop.close();
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      state: "offline",
    });
  });

  it("tells the buddies of a new avatar version", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const alice = await login(service, "alice@example.com");
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    const reply = await api(service, "PUT", "/me/avatar/default", {
      token: alice,
      body: { id: "coral" },
    });
    expect(reply.json).toEqual({ ok: true, avatarVersion: 2 });
    expect(await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId)).toMatchObject({
      avatarVersion: 2,
      state: "offline",
    });
  });
});
