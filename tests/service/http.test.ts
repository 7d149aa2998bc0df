// @vitest-environment node
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { isPng } from "./png";
import type { RunningService } from "./index";
import { startStandIn } from "../e2e/harness/service";
import { api, login, tokenSubject, userIdOf } from "./test-support";

let service: RunningService;

beforeAll(async () => {
  service = await startStandIn({ port: 0 });
});
afterAll(() => service.stop());
beforeEach(() => service.control.reset());

const APP = "nuvik://localhost";

describe("CORS", () => {
  it("answers a preflight with 204 and the headers the pages need", async () => {
    const res = await fetch(`${service.url}/messages`, {
      method: "OPTIONS",
      headers: {
        Origin: APP,
        "Access-Control-Request-Method": "POST",
        "Access-Control-Request-Headers": "authorization, content-type",
      },
    });
    expect(res.status).toBe(204);
    expect(res.headers.get("access-control-allow-origin")).toBe(APP);
    expect(res.headers.get("access-control-allow-headers")).toBe("Authorization, Content-Type");
    expect(res.headers.get("access-control-allow-methods")).toBe("GET, POST, PUT, OPTIONS");
    expect(Number(res.headers.get("access-control-max-age"))).toBeGreaterThan(0);
  });

  it("puts the headers on errors too, and leaves foreign origins out", async () => {
    const denied = await api(service, "GET", "/buddies", { headers: { Origin: APP } });
    expect(denied.status).toBe(401);
    expect(denied.headers.get("access-control-allow-origin")).toBe(APP);
    const missing = await api(service, "GET", "/no/such/route", { headers: { Origin: APP } });
    expect(missing.status).toBe(404);
    expect(missing.headers.get("access-control-allow-origin")).toBe(APP);

    const foreign = await fetch(`${service.url}/messages`, {
      method: "OPTIONS",
      headers: { Origin: "https://elsewhere.example", "Access-Control-Request-Method": "POST" },
    });
    expect(foreign.headers.get("access-control-allow-origin")).toBeNull();
  });
});

describe("sign-in", () => {
  it("issues a signed token whose claims name the user and an expiry in seconds", async () => {
    const token = await login(service, "Alice@Example.com");
    const parts = token.split(".");
    expect(parts).toHaveLength(3);
    expect(tokenSubject(token)).toBe(userIdOf(service, "alice@example.com"));
    const claims = JSON.parse(Buffer.from(parts[1] ?? "", "base64url").toString()) as {
      exp: number;
    };
    expect(claims.exp).toBeGreaterThan(Date.now() / 1000);
    expect(claims.exp).toBeLessThan(Date.now() / 1000 + 400 * 24 * 3600);
  });

  it("refuses a wrong password with 401 and a short text", async () => {
    const reply = await api(service, "POST", "/auth/login", {
      body: { email: "alice@example.com", password: "wrong" },
    });
    expect(reply.status).toBe(401);
    expect(reply.text).toBe("invalid email or password");
  });

  it("answers 401 for missing, malformed, forged and expired tokens", async () => {
    const good = await login(service, "alice@example.com");
    const [h, c] = good.split(".");
    const forgedClaims = Buffer.from(JSON.stringify({ sub: 2, exp: 9999999999 })).toString(
      "base64url",
    );
    const cases: [string | undefined, string][] = [
      [undefined, "missing token"],
      ["garbage", "bad token"],
      [`${h ?? ""}.${forgedClaims}.${good.split(".")[2] ?? ""}`, "bad token"],
      [`${h ?? ""}.${c ?? ""}.AAAA`, "bad token"],
      [service.control.issueToken(userIdOf(service, "alice@example.com"), -1), "token expired"],
    ];
    for (const [token, text] of cases) {
      const reply = await api(service, "GET", "/me", token === undefined ? {} : { token });
      expect(reply.status).toBe(401);
      expect(reply.text).toBe(text);
    }
    expect((await api(service, "GET", "/me", { token: good })).status).toBe(200);
  });

  it("creates accounts only with a valid invite code and a new e-mail address", async () => {
    const account = { email: "erin@example.com", password: "secret1", displayName: "Erin" };
    const noInvite = await api(service, "POST", "/auth/register", {
      body: { ...account, inviteCode: "WRONG" },
    });
    expect(noInvite.status).toBe(403);
    expect(noInvite.text).toBe("invalid invite code");

    const created = await api(service, "POST", "/auth/register", {
      body: { ...account, inviteCode: "NUVIK-INVITE" },
    });
    expect(created.status).toBe(200);
    const token = (created.json as { token: string }).token;
    const me = await api(service, "GET", "/me", { token });
    expect(me.json).toMatchObject({ displayName: "Erin", userId: tokenSubject(token) });
    expect((me.json as { imId: string }).imId).toMatch(/^\d{3} \d{3} \d{3}$/);

    const duplicate = await api(service, "POST", "/auth/register", {
      body: { ...account, email: "ALICE@example.com", inviteCode: "NUVIK-INVITE" },
    });
    expect(duplicate.status).toBe(409);

    // The one-time code works once.
    const once = { password: "secret1", displayName: "Once", inviteCode: "nuvik-once" };
    const first = await api(service, "POST", "/auth/register", {
      body: { ...once, email: "once@example.com" },
    });
    expect(first.status).toBe(200);
    const second = await api(service, "POST", "/auth/register", {
      body: { ...once, email: "twice@example.com" },
    });
    expect(second.status).toBe(403);
  });
});

describe("profile and avatars", () => {
  it("changes the display name", async () => {
    const token = await login(service, "bob@example.com");
    const put = await api(service, "PUT", "/me", { token, body: { displayName: "  Bobby " } });
    expect(put.status).toBe(200);
    expect((await api(service, "GET", "/me", { token })).json).toMatchObject({
      displayName: "Bobby",
      imId: "234 567 891",
    });
    const empty = await api(service, "PUT", "/me", { token, body: { displayName: " " } });
    expect(empty.status).toBe(400);
  });

  it("serves uploaded avatars by version, defaults with thumbnails, and 404 for none", async () => {
    const token = await login(service, "dave@example.com");
    const daveId = userIdOf(service, "dave@example.com");
    expect((await api(service, "GET", `/users/${daveId}/avatar`, { token })).status).toBe(404);

    const list = await api(service, "GET", "/avatars/defaults", { token });
    const items = (list.json as { items: { id: string; name: string; url: string }[] }).items;
    expect(items.length).toBeGreaterThanOrEqual(4);
    for (const item of items) {
      const res = await fetch(`${service.url}${item.url}`, {
        headers: { Authorization: `Bearer ${token}` },
      });
      expect(res.headers.get("content-type")).toBe("image/png");
      expect(isPng(Buffer.from(await res.arrayBuffer()))).toBe(true);
    }

    const jpeg = Buffer.from([0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 0xff, 0xd9]);
    const upload = await fetch(`${service.url}/me/avatar`, {
      method: "PUT",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "image/jpeg" },
      body: jpeg,
    });
    expect(await upload.json()).toEqual({ ok: true, avatarVersion: 1 });
    const got = await fetch(`${service.url}/users/${daveId}/avatar?v=1`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(got.headers.get("content-type")).toBe("image/jpeg");
    expect(Buffer.from(await got.arrayBuffer()).equals(jpeg)).toBe(true);

    const gif = await fetch(`${service.url}/me/avatar`, {
      method: "PUT",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "image/gif" },
      body: Buffer.from("GIF89a"),
    });
    expect(gif.status).toBe(415);
  });
});

describe("push registration", () => {
  it("gives the key without sign-in and keeps subscriptions per endpoint", async () => {
    const key = await api(service, "GET", "/push/vapid-public-key");
    const publicKey = (key.json as { publicKey: string }).publicKey;
    expect(Buffer.from(publicKey, "base64url")).toHaveLength(65);

    const token = await login(service, "alice@example.com");
    const subscription = { endpoint: "https://push.example/1", keys: { p256dh: "a", auth: "b" } };
    const sub = await api(service, "POST", "/push/subscribe", { token, body: subscription });
    expect(sub.status).toBe(200);
    expect(service.control.pushSubscriptions()).toMatchObject([
      { endpoint: "https://push.example/1", deviceType: "web" },
    ]);
    await api(service, "POST", "/push/unsubscribe", {
      token,
      body: { endpoint: subscription.endpoint },
    });
    expect(service.control.pushSubscriptions()).toEqual([]);
    expect((await api(service, "POST", "/push/subscribe", { body: subscription })).status).toBe(
      401,
    );
  });
});
