// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { WebSocket } from "ws";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { login, TestSocket, userIdOf } from "./test-support";

let service: RunningService;

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(() => service.control.reset());

describe("the socket handshake", () => {
  it("closes with 1008 'bad token' for a forged, expired or unknown token", async () => {
    const good = await login(service, "alice@example.com");
    const [header, claims] = good.split(".");
    const forged = `${header ?? ""}.${claims ?? ""}.${Buffer.from("nope").toString("base64url")}`;
    const expired = service.control.issueToken(userIdOf(service, "alice@example.com"), -10);
    for (const token of [forged, expired, "not-a-token", ""]) {
      const socket = await TestSocket.open(service);
      socket.send("HELLO", { token, device: "desktop", client: "deskview-main" });
      expect(await socket.closed).toEqual({ code: 1008, reason: "bad token" });
    }
    // A token of another instance carries a signature that this one does not know.
    const other = await startStandIn({ port: 0 });
    try {
      const foreign = await login(other, "alice@example.com");
      const socket = await TestSocket.open(service);
      socket.send("HELLO", { token: foreign, device: "desktop", client: "deskview-main" });
      expect(await socket.closed).toEqual({ code: 1008, reason: "bad token" });
    } finally {
      await other.stop();
    }
  });

  it("closes with 1008 'policy' when the first frame is not HELLO", async () => {
    const socket = await TestSocket.open(service);
    socket.send("PRESENCE_REPORT", { state: "online", note: "", nowPlaying: "" });
    expect(await socket.closed).toEqual({ code: 1008, reason: "policy" });

    const garbage = await TestSocket.open(service);
    garbage.ws.send("{not json");
    expect(await garbage.closed).toEqual({ code: 1008, reason: "policy" });
  });

  it("closes normally after GOODBYE and marks the user offline", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    const socket = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    expect(service.control.userByEmail("alice@example.com")?.online).toBe(true);
    socket.send("GOODBYE");
    expect((await socket.closed).code).toBe(1000);
    await bob.next("PRESENCE_UPDATE", (d) => d.userId === aliceId && d.state === "offline");
    expect(service.control.userByEmail("alice@example.com")).toMatchObject({
      online: false,
      presence: { state: "offline" },
    });
  });

  it("upgrades only on /ws, whatever the page origin", async () => {
    const statusOf = (url: string, origin?: string) =>
      new Promise<number>((resolve) => {
        const ws = new WebSocket(url, origin ? { origin } : {});
        ws.on("unexpected-response", (_req, res) => resolve(res.statusCode ?? 0));
        ws.on("open", () => resolve(101));
        ws.on("error", () => undefined);
      });
    expect(await statusOf(`${service.url.replace("http", "ws")}/socket`)).toBe(404);
    expect(await statusOf(service.wsUrl, "https://elsewhere.example")).toBe(101);
    expect(await statusOf(service.wsUrl, "nuvik://localhost")).toBe(101);
  });
});

describe("frames after HELLO", () => {
  it("relays typing notices and nudges between buddies only", async () => {
    const aliceId = userIdOf(service, "alice@example.com");
    const bobId = userIdOf(service, "bob@example.com");
    const daveId = userIdOf(service, "dave@example.com");
    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    await TestSocket.signedIn(service, await login(service, "dave@example.com"));

    alice.send("TYPING", { toUserId: bobId, isTyping: true });
    expect(await bob.next("TYPING_UPDATE")).toEqual({ fromUserId: aliceId, isTyping: true });
    alice.send("TYPING", { toUserId: bobId, isTyping: false });
    expect(await bob.next("TYPING_UPDATE")).toEqual({ fromUserId: aliceId, isTyping: false });
    alice.send("NUDGE", { toUserId: bobId });
    expect(await bob.next("NUDGE_RECV")).toEqual({ fromUserId: aliceId });

    const afterSeq = service.control.lastFrameSeq();
    alice.send("NUDGE", { toUserId: daveId });
    alice.send("TYPING", { toUserId: daveId, isTyping: true });
    await service.control.waitForFrame({ type: "TYPING", dir: "fromClient", afterSeq });
    expect(service.control.frames({ userId: daveId, dir: "toClient" })).toEqual([]);
  });

  it("ignores frames that are not JSON or of an unknown type and stays open", async () => {
    const bobId = userIdOf(service, "bob@example.com");
    const alice = await TestSocket.signedIn(service, await login(service, "alice@example.com"));
    const bob = await TestSocket.signedIn(service, await login(service, "bob@example.com"));
    alice.ws.send("this is not json");
    alice.send("SOMETHING_NEW", { x: 1 });
    alice.ws.send(JSON.stringify({ data: {} }));
    alice.send("NUDGE", { toUserId: bobId });
    await bob.next("NUDGE_RECV");
    expect(alice.ws.readyState).toBe(WebSocket.OPEN);
    const logged = service.control.frames({ dir: "fromClient" });
    expect(logged.map((f) => f.type)).toContain("SOMETHING_NEW");
    expect(logged.some((f) => f.text === "this is not json" && f.type === null)).toBe(true);
  });
});
