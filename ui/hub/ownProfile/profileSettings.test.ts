import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { activeLanguage, type EventRecord, i18n, translate } from "../../foundation";
import {
  openTestPage,
  SETTINGS_FILE,
  settle,
  startTestService,
  type TestPage,
  type TestService,
} from "../../testing";
import { mountHub, withMainWindowSocket } from "../testSupport";
import type { OwnProfile } from "../../service";
import { changeDisplayName, switchLanguage } from "./profileSettings";

// The states of the presence reports the tests' operations ask for.
const reports = { calls: [] as string[] };

const ALICE: OwnProfile = { userId: 1, displayName: "Alice Adams", imId: "123 456 789" };

let service: TestService;
let page: TestPage;

beforeAll(async () => {
  service = await startTestService(withMainWindowSocket);
});
afterAll(async () => {
  await service.stop();
});
beforeEach(() => {
  service.reset();
  page = openTestPage();
  service.signIn(1);
  reports.calls = [];
});
afterEach(() => {
  cleanup();
  page.close();
});

// The hub of a signed-in user, with its presence reports recorded instead of sent.
function reportingHub(me: OwnProfile | null = ALICE) {
  const { hub } = mountHub({ me });
  const { status } = hub();
  vi.spyOn(status, "report").mockImplementation(() => {
    reports.calls.push(status.inspect().effective);
  });
  return hub;
}

describe("changeDisplayName", () => {
  it("sends the trimmed name, loads the profile again and reports the presence", async () => {
    const hub = reportingHub();
    act(() => hub().status.change("away"));
    await act(() => changeDisplayName(hub(), "  Anna A  "));
    expect(service.requests()).toEqual(["PUT /me -> 200", "GET /me -> 200"]);
    expect(hub().view.me?.displayName).toBe("Anna A");
    expect(service.service.control.userByEmail("alice@example.com")?.displayName).toBe("Anna A");
    expect(reports.calls).toEqual(["away"]);
  });

  it.each([
    { name: "an empty name", text: "" },
    { name: "blanks only", text: "   " },
    { name: "the current name", text: "Alice Adams" },
    { name: "the current name with blanks", text: "  Alice Adams " },
  ])("sends nothing for $name", async ({ text }) => {
    const hub = reportingHub();
    await act(() => changeDisplayName(hub(), text));
    expect(service.requests()).toEqual([]);
    expect(reports.calls).toEqual([]);
  });

  it.each([
    { route: "/me", method: "PUT", requests: ["PUT /me -> 400"] },
    { route: "/me", method: "GET", requests: ["PUT /me -> 200", "GET /me -> 503"] },
  ])(
    "shows a failure of $method $route with the plain action and keeps the name",
    async ({ route, method }) => {
      const hub = reportingHub();
      service.service.control.forceResponse({
        path: route,
        method,
        status: method === "PUT" ? 400 : 503,
        body: "nope",
        times: 1,
      });
      await act(() => changeDisplayName(hub(), "Anna"));
      expect(hub().view.me?.displayName).toBe("Alice Adams");
      expect(hub().notices.inspect().lastError?.opts).toEqual({ action: "update display name" });
      expect(hub().view.errorText).not.toBeNull();
      expect(reports.calls).toEqual([]);
    },
  );
});

describe("switchLanguage", () => {
  it("takes the six steps and ends with i18n:changed to every window", async () => {
    const heard: EventRecord[] = [];
    page.host.openWindow("chat-2");
    await page.host
      .window("chat-2")
      .listenEvent("i18n:changed", (record) => heard.push(record), {});
    const hub = reportingHub();
    const before = Date.now();

    act(() => switchLanguage(hub(), "DA-dk"));
    // 1, 2: normalised and shown.
    expect(hub().view.language).toBe("da");
    // 3: the texts switched.
    expect(activeLanguage()).toBe("da");
    expect(translate("settings.title")).toBe("Indstillinger");
    // 4: kept for every page's start.
    expect(localStorage.getItem("im_lang")).toBe("da");
    // 5: in the settings, written 350 ms later.
    expect(hub().settings.current().profile.language).toBe("da");
    expect(hub().settings.inspect().saveAt).not.toBeNull();
    // 6: announced.
    await page.host.flush();
    expect(heard).toHaveLength(1);
    const payload = heard[0]?.payload as { lang: string; ts: number };
    expect(payload.lang).toBe("da");
    expect(payload.ts).toBeGreaterThanOrEqual(before);
    expect(payload.ts).toBeLessThanOrEqual(Date.now());

    await settle(450);
    const file = JSON.parse(page.host.fs.read(SETTINGS_FILE) ?? "{}") as {
      profile?: { language?: string };
    };
    expect(file.profile?.language).toBe("da");
  });

  it.each([
    { code: "da", language: "da" },
    { code: "Danish", language: "da" },
    { code: "en-GB", language: "en" },
    { code: "xx", language: "en" },
  ])("normalises $code to $language", ({ code, language }) => {
    const hub = reportingHub();
    act(() => switchLanguage(hub(), code));
    expect(hub().view.language).toBe(language);
    expect(i18n.language).toBe(language);
  });

  it("also writes and announces the language already in use", async () => {
    const heard: EventRecord[] = [];
    await page.host.window("main").listenEvent("i18n:changed", (record) => heard.push(record), {});
    const hub = reportingHub();
    localStorage.removeItem("im_lang");
    act(() => switchLanguage(hub(), "en"));
    await page.host.flush();
    expect(localStorage.getItem("im_lang")).toBe("en");
    expect(hub().settings.current().profile.language).toBe("en");
    expect(heard.map((record) => (record.payload as { lang: string }).lang)).toEqual(["en"]);
  });

  it("never fails: a failing local storage and a failing emit are skipped", async () => {
    const hub = reportingHub();
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("full");
    });
    page.host.failOperation("emitToAllWindows", new Error("no bus"));
    expect(() => act(() => switchLanguage(hub(), "da"))).not.toThrow();
    expect(hub().view.language).toBe("da");
    expect(hub().settings.current().profile.language).toBe("da");
    await waitFor(() => expect(activeLanguage()).toBe("da"));
  });
});
