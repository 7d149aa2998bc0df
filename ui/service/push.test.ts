import {
  afterAll,
  afterEach,
  beforeAll,
  beforeEach,
  describe,
  expect,
  it,
  vi,
  type MockInstance,
} from "vitest";
import { setHttpBaseForTests } from "./config";
import {
  getNotificationPermission,
  getPushStatus,
  initializePushNotifications,
  isPushSubscribedOnServer,
  isPushSupported,
  requestNotificationPermission,
  resubscribeToPush,
  sendLocalPushTestNotification,
  subscribeToPush,
  unsubscribeFromPush,
} from "./push";
import { setToken } from "./token";
import {
  type EmittedEvent,
  installRecordingPlatform,
  startTestService,
  type TestService,
} from "../testing";
// Fakes of the page's service worker, push manager and notifications.

class FakeSubscription {
  unsubscribed = false;
  constructor(
    private readonly manager: FakePushManager,
    readonly endpoint: string,
    readonly options: { applicationServerKey: ArrayBuffer | null; userVisibleOnly: boolean },
  ) {}
  getKey(name: string): ArrayBuffer | null {
    // Bytes whose standard base64 holds "+" and "/".
    const bytes = name === "p256dh" ? [0xfb, 0xff, 0xbf, 0x01] : [0xff, 0xfe];
    return new Uint8Array(bytes).buffer;
  }
  unsubscribe(): Promise<boolean> {
    if (this.manager.failUnsubscribe) return Promise.reject(new Error("unsubscribe refused"));
    this.unsubscribed = true;
    if (this.manager.current === this) this.manager.current = null;
    return Promise.resolve(true);
  }
}

class FakePushManager {
  current: FakeSubscription | null = null;
  failUnsubscribe = false;
  subscribeCalls: PushSubscriptionOptionsInit[] = [];
  private count = 0;
  existing(key: Uint8Array | null): FakeSubscription {
    this.current = new FakeSubscription(this, "https://push.example/existing", {
      applicationServerKey: key ? new Uint8Array(key).buffer : null,
      userVisibleOnly: true,
    });
    return this.current;
  }
  getSubscription(): Promise<FakeSubscription | null> {
    return Promise.resolve(this.current);
  }
  subscribe(options: PushSubscriptionOptionsInit): Promise<FakeSubscription> {
    this.subscribeCalls.push(options);
    this.count += 1;
    const key = options.applicationServerKey as Uint8Array;
    this.current = new FakeSubscription(this, `https://push.example/new-${this.count}`, {
      applicationServerKey: new Uint8Array(key).buffer,
      userVisibleOnly: options.userVisibleOnly ?? false,
    });
    return Promise.resolve(this.current);
  }
}

interface FakePage {
  manager: FakePushManager;
  worker: { postMessage: ReturnType<typeof vi.fn> } | null;
  permission: { current: NotificationPermission; answer: NotificationPermission };
}

function installPage(
  parts: { worker?: boolean; push?: boolean; notifications?: boolean; ready?: "fails" } = {},
): FakePage {
  const page: FakePage = {
    manager: new FakePushManager(),
    worker: parts.worker === false ? null : { postMessage: vi.fn() },
    permission: { current: "default", answer: "granted" },
  };
  const registration = { pushManager: page.manager, active: page.worker };
  const ready =
    parts.ready === "fails"
      ? Promise.reject(new Error("no worker"))
      : Promise.resolve(registration);
  ready.catch(() => undefined);
  Object.defineProperty(navigator, "serviceWorker", { value: { ready }, configurable: true });
  if (parts.push !== false) vi.stubGlobal("PushManager", function PushManager() {});
  if (parts.notifications !== false) {
    vi.stubGlobal("Notification", {
      get permission() {
        return page.permission.current;
      },
      requestPermission: () => {
        page.permission.current = page.permission.answer;
        return Promise.resolve(page.permission.answer);
      },
    });
  }
  return page;
}

function removePage(): void {
  Reflect.deleteProperty(navigator, "serviceWorker");
  vi.unstubAllGlobals();
}

let stand: TestService;
let emitted: EmittedEvent[];
let serviceKey: Uint8Array;
type ConsoleSpy = MockInstance<(...data: unknown[]) => void>;
let log: ConsoleSpy;
let warn: ConsoleSpy;
let error: ConsoleSpy;

const lines = (spy: ConsoleSpy) => spy.mock.calls.map((call) => String(call[0]));
const servicePushes = () => stand.service.control.pushSubscriptions();

beforeAll(async () => {
  stand = await startTestService();
  const reply = await fetch(`${stand.service.url}/push/vapid-public-key`);
  serviceKey = Buffer.from(((await reply.json()) as { publicKey: string }).publicKey, "base64url");
});

afterAll(async () => {
  await stand.stop();
});

beforeEach(() => {
  localStorage.clear();
  stand.service.control.reset();
  setHttpBaseForTests(stand.service.url);
  emitted = installRecordingPlatform();
  setToken(stand.service.control.issueToken(1));
  log = vi.spyOn(console, "log").mockImplementation(() => undefined);
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
  error = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

afterEach(removePage);

describe("support and permission", () => {
  it.each<[string, Parameters<typeof installPage>[0] | null, boolean]>([
    ["everything there", {}, true],
    ["no service worker facility", null, false],
    ["no push manager", { push: false }, false],
    ["no notifications", { notifications: false }, false],
  ])("%s: supported %s", async (_name, parts, supported) => {
    if (parts) installPage(parts);
    else {
      vi.stubGlobal("PushManager", function PushManager() {});
      vi.stubGlobal("Notification", { permission: "granted" });
    }
    expect(isPushSupported()).toBe(supported);
    if (!supported) {
      expect(await getPushStatus()).toEqual({
        supported: false,
        permission: "denied",
        subscribed: false,
      });
      expect(await subscribeToPush()).toBeNull();
      expect(lines(warn)).toEqual(["[Push] Push notifications not supported"]);
      expect(await unsubscribeFromPush()).toBe(false);
      expect(await isPushSubscribedOnServer()).toBe(false);
    }
  });

  it("without notifications the permission is denied and asking fails", async () => {
    installPage({ notifications: false });
    expect(getNotificationPermission()).toBe("denied");
    await expect(requestNotificationPermission()).rejects.toThrow(/^Notifications not supported$/);
  });

  it("asking logs and answers the user's choice", async () => {
    const page = installPage();
    page.permission.answer = "denied";
    expect(getNotificationPermission()).toBe("default");
    expect(await requestNotificationPermission()).toBe("denied");
    expect(log.mock.calls).toEqual([["[Push] Notification permission:", "denied"]]);
    expect(getNotificationPermission()).toBe("denied");
  });
});

describe("subscribeToPush", () => {
  it("subscribes with the service's key, always shown to the user", async () => {
    const page = installPage();
    const subscription = await subscribeToPush();
    expect(subscription?.endpoint).toBe("https://push.example/new-1");
    expect(page.manager.subscribeCalls).toHaveLength(1);
    const options = page.manager.subscribeCalls[0];
    expect(options?.userVisibleOnly).toBe(true);
    expect(new Uint8Array(options?.applicationServerKey as Uint8Array)).toEqual(
      new Uint8Array(serviceKey),
    );
    expect(lines(log)).toContain("[Push] Successfully subscribed to push");
  });

  it("keeps a subscription made with the same key", async () => {
    const page = installPage();
    const existing = page.manager.existing(serviceKey);
    expect(await subscribeToPush()).toBe(existing);
    expect(existing.unsubscribed).toBe(false);
    expect(page.manager.subscribeCalls).toEqual([]);
    expect(lines(log)).toContain("[Push] Already subscribed locally");
  });

  it("keeps a subscription whose key is not known", async () => {
    const page = installPage();
    const existing = page.manager.existing(null);
    expect(await subscribeToPush()).toBe(existing);
    expect(page.manager.subscribeCalls).toEqual([]);
  });

  it.each<[string, (key: Uint8Array) => Uint8Array]>([
    ["one byte changed", (key) => key.map((b, i) => (i === 10 ? b ^ 1 : b))],
    ["a shorter key", (key) => key.slice(0, 32)],
  ])("replaces a subscription whose key differs: %s", async (_name, change) => {
    const page = installPage();
    const existing = page.manager.existing(change(new Uint8Array(serviceKey)));
    const subscription = await subscribeToPush();
    expect(existing.unsubscribed).toBe(true);
    expect(subscription?.endpoint).toBe("https://push.example/new-1");
    expect(lines(log)).toContain("[Push] Detected VAPID key change, re-subscribing");
  });

  it("answers none when the permission is not granted", async () => {
    const page = installPage();
    page.permission.answer = "denied";
    expect(await subscribeToPush()).toBeNull();
    expect(page.manager.subscribeCalls).toEqual([]);
    expect(log.mock.calls).toContainEqual(["[Push] Permission not granted:", "denied"]);
  });

  it.each<[string, number, unknown, string]>([
    ["a failing key request", 500, "boom", "error"],
    ["an empty key", 200, { publicKey: "" }, "warn"],
    ["a reply without a key", 200, {}, "warn"],
  ])("answers none on %s", async (_name, status, body, kind) => {
    const page = installPage();
    stand.service.control.forceResponse({ path: "/push/vapid-public-key", status, body });
    expect(await subscribeToPush()).toBeNull();
    expect(page.manager.subscribeCalls).toEqual([]);
    if (kind === "error") {
      expect(lines(error)).toEqual(["[Push] Failed to subscribe:"]);
      expect(String(error.mock.calls[0]?.[1])).toContain("Failed to get VAPID public key");
    } else {
      expect(lines(warn)).toEqual(["[Push] Server returned empty VAPID key"]);
    }
  });
});

describe("registration with the service", () => {
  it("initializePushNotifications registers endpoint, standard base64 keys and device type", async () => {
    installPage();
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    expect(await initializePushNotifications("desktop")).toBe(true);
    expect(servicePushes()).toMatchObject([
      {
        userId: 1,
        endpoint: "https://push.example/new-1",
        p256dh: "+/+/AQ==",
        auth: "//4=",
        deviceType: "desktop",
      },
    ]);
    const [keyCall, subscribeCall] = fetchSpy.mock.calls;
    expect(new Headers(keyCall?.[1]?.headers).has("Authorization")).toBe(false);
    const headers = new Headers(subscribeCall?.[1]?.headers);
    expect(headers.get("Content-Type")).toBe("application/json");
    expect(headers.get("Authorization")).toMatch(/^Bearer /);
    expect(lines(log)).toContain("[Push] Subscription sent to server");
  });

  it("the device type defaults to web", async () => {
    installPage();
    expect(await initializePushNotifications()).toBe(true);
    expect(servicePushes()[0]?.deviceType).toBe("web");
  });

  it.each<[string, () => void, string]>([
    ["without a token", () => localStorage.clear(), "Not authenticated"],
    [
      "refused by the service",
      () => setToken("bad.token.here"),
      "Failed to send subscription to server",
    ],
  ])("fails %s, without an announcement", async (_name, prepare, message) => {
    installPage();
    prepare();
    expect(await initializePushNotifications()).toBe(false);
    expect(lines(error)).toEqual(["[Push] Failed to initialize push notifications:"]);
    expect(String(error.mock.calls[0]?.[1])).toContain(message);
    expect(servicePushes()).toEqual([]);
    expect(emitted).toEqual([]);
  });

  it("no subscription means nothing is registered", async () => {
    const page = installPage();
    page.permission.answer = "denied";
    expect(await initializePushNotifications()).toBe(false);
    expect(servicePushes()).toEqual([]);
  });

  it("isPushSubscribedOnServer sends the local subscription again", async () => {
    const page = installPage();
    expect(await isPushSubscribedOnServer()).toBe(false);
    page.manager.existing(serviceKey);
    expect(await isPushSubscribedOnServer("desktop")).toBe(true);
    expect(servicePushes()).toMatchObject([
      { endpoint: "https://push.example/existing", deviceType: "desktop" },
    ]);
    stand.service.control.forceResponse({ path: "/push/subscribe", status: 500, body: "down" });
    expect(await isPushSubscribedOnServer()).toBe(false);
    expect(lines(error)).toEqual(["[Push] Failed to verify server subscription state:"]);
  });
});

describe("unsubscribing", () => {
  it("unsubscribes locally and at the service", async () => {
    const page = installPage();
    expect(await initializePushNotifications()).toBe(true);
    const subscription = page.manager.current;
    expect(await unsubscribeFromPush()).toBe(true);
    expect(subscription?.unsubscribed).toBe(true);
    expect(servicePushes()).toEqual([]);
    expect(lines(log)).toContain("[Push] Successfully unsubscribed");
  });

  it("without a token unsubscribes locally and tells the service nothing", async () => {
    const page = installPage();
    const existing = page.manager.existing(serviceKey);
    localStorage.clear();
    const fetchSpy = vi.spyOn(globalThis, "fetch");
    expect(await unsubscribeFromPush()).toBe(true);
    expect(existing.unsubscribed).toBe(true);
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it("the service's answer is not examined", async () => {
    const page = installPage();
    page.manager.existing(serviceKey);
    stand.service.control.forceResponse({ path: "/push/unsubscribe", status: 500, body: "down" });
    expect(await unsubscribeFromPush()).toBe(true);
  });

  it("without a subscription there is nothing to do", async () => {
    installPage();
    expect(await unsubscribeFromPush()).toBe(true);
    expect(lines(log)).toEqual(["[Push] No active subscription"]);
  });

  it("a local failure answers false", async () => {
    const page = installPage();
    page.manager.existing(serviceKey);
    page.manager.failUnsubscribe = true;
    expect(await unsubscribeFromPush()).toBe(false);
    expect(lines(error)).toEqual(["[Push] Failed to unsubscribe:"]);
  });

  it("resubscribeToPush replaces the subscription at the service too", async () => {
    const page = installPage();
    expect(await initializePushNotifications()).toBe(true);
    expect(await resubscribeToPush("desktop")).toBe(true);
    expect(page.manager.subscribeCalls).toHaveLength(2);
    expect(servicePushes()).toMatchObject([
      { endpoint: "https://push.example/new-2", deviceType: "desktop" },
    ]);
  });
});

describe("getPushStatus", () => {
  it.each<[string, boolean, "fails" | undefined, boolean]>([
    ["with a subscription", true, undefined, true],
    ["without one", false, undefined, false],
    ["when asking fails", true, "fails", false],
  ])("%s", async (_name, subscribed, ready, expected) => {
    const page = installPage({ ready });
    if (subscribed) page.manager.existing(serviceKey);
    page.permission.current = "granted";
    expect(await getPushStatus()).toEqual({
      supported: true,
      permission: "granted",
      subscribed: expected,
    });
  });
});

describe("sendLocalPushTestNotification", () => {
  it("posts the notice to the active worker", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_750_000_000_123);
    const page = installPage();
    expect(await sendLocalPushTestNotification()).toBe(true);
    expect(await sendLocalPushTestNotification("Hi", "there")).toBe(true);
    vi.useRealTimers();
    expect(page.worker?.postMessage.mock.calls).toEqual([
      [
        {
          type: "SHOW_NOTIFICATION",
          title: "Nuvik test",
          body: "Push notifications are working.",
          data: { msgId: "test-1750000000123" },
        },
      ],
      [
        {
          type: "SHOW_NOTIFICATION",
          title: "Hi",
          body: "there",
          data: { msgId: "test-1750000000123" },
        },
      ],
    ]);
  });

  it.each<[string, () => void, boolean]>([
    ["no service worker facility", () => undefined, false],
    ["no active worker", () => installPage({ worker: false }), false],
    ["a worker that never gets ready", () => installPage({ ready: "fails" }), true],
  ])("answers false with %s", async (_name, install, logged) => {
    install();
    expect(await sendLocalPushTestNotification()).toBe(false);
    expect(lines(error)).toEqual(logged ? ["[Push] Failed to send local test notification:"] : []);
  });
});
