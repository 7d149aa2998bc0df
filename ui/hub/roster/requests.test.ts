import { act, cleanup, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import type { MainWindowHub } from "../../hubCore";
import {
  openTestPage,
  settle,
  startTestService,
  type TestPage,
  type TestService,
} from "../../testing";
import { renderHub } from "../testSupport";
import { acceptRequest, declineRequest, submitAddBuddy } from "./requests";

const ALICE = 1;
const DAVE = 4;

let service: TestService;
let page: TestPage;

beforeAll(async () => {
  service = await startTestService();
});
afterAll(async () => {
  await service.stop();
});
beforeEach(() => {
  service.reset();
  page = openTestPage();
  vi.spyOn(console, "log").mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  page.close();
});

// The bodies of the buddy requests sent.
function watchRequests(): () => unknown[] {
  const sent = vi.spyOn(globalThis, "fetch");
  return () =>
    sent.mock.calls
      .filter(([url]) => String(url).endsWith("/buddies/request"))
      .map(([, init]) => JSON.parse(String(init?.body)) as unknown);
}

async function signedInHub(userId: number): Promise<() => MainWindowHub> {
  service.signIn(userId);
  const { hub } = renderHub();
  await act(async () => void (await hub().roster.refresh()));
  return hub;
}

// Dave's pending requests as the service has them.
const davePending = async () => {
  const reply = await fetch(`${service.service.url}/buddies/pending`, {
    headers: { Authorization: `Bearer ${service.service.control.issueToken(DAVE)}` },
  });
  return (await reply.json()) as { userId: number }[];
};

describe("submitAddBuddy", () => {
  it.each([
    { typed: "  456   789\t123 ", sent: "456 789 123" },
    { typed: "456789123", sent: "456789123" },
  ])(
    "sends $typed as $sent, closes the dialog and refreshes soon after",
    async ({ typed, sent }) => {
      const hub = await signedInHub(ALICE);
      const bodies = watchRequests();
      act(() => {
        hub().set.setAddBuddyOpen(true);
        hub().set.setAddBuddyInput(typed);
      });
      await act(() => submitAddBuddy(hub()));
      expect(bodies()).toEqual([{ imId: sent }]);
      expect([hub().view.addBuddyOpen, hub().view.addBuddyInput]).toEqual([false, ""]);
      expect((await davePending()).map((request) => request.userId)).toEqual([ALICE]);

      const before = service.requests().length;
      await settle(400);
      expect(service.requests().slice(before).sort()).toEqual([
        "GET /buddies -> 200",
        "GET /buddies/pending -> 200",
      ]);
    },
  );

  it("asks for an IM ID when the field holds only blanks, and sends nothing", async () => {
    const hub = await signedInHub(ALICE);
    const bodies = watchRequests();
    act(() => {
      hub().set.setAddBuddyOpen(true);
      hub().set.setAddBuddyInput(" \t  ");
    });
    await act(() => submitAddBuddy(hub()));
    expect(bodies()).toEqual([]);
    expect(hub().view.errorText).toBe("Please enter an IM ID (e.g. 483 921 774)");
    expect(hub().view.addBuddyOpen).toBe(true);
  });

  it("shows the service's refusal and leaves the dialog open with its text", async () => {
    const hub = await signedInHub(ALICE);
    act(() => {
      hub().set.setAddBuddyOpen(true);
      hub().set.setAddBuddyInput("234 567 891");
    });
    await act(() => submitAddBuddy(hub()));
    expect(hub().view.errorText).toBe("409 you are already buddies");
    expect([hub().view.addBuddyOpen, hub().view.addBuddyInput]).toEqual([true, "234 567 891"]);
  });

  it("sends a second request while the first is still on its way", async () => {
    const hub = await signedInHub(ALICE);
    const bodies = watchRequests();
    service.service.control.delayRoute({ path: "/buddies/request", ms: 100, times: 1 });
    act(() => hub().set.setAddBuddyInput("456 789 123"));
    await act(() => Promise.all([submitAddBuddy(hub()), submitAddBuddy(hub())]));
    expect(bodies()).toHaveLength(2);
  });
});

describe("acceptRequest", () => {
  it("links both users and keeps the dialog open, showing no requests after the refresh", async () => {
    service.service.control.addBuddyRequest(ALICE, DAVE);
    const hub = await signedInHub(DAVE);
    expect(hub().view.pending.map((request) => request.userId)).toEqual([ALICE]);
    act(() => hub().set.setPendingOpen(true));

    await act(() => acceptRequest(hub(), ALICE));
    await waitFor(() => expect(hub().view.pending).toEqual([]));
    expect(hub().view.buddies.map((buddy) => buddy.displayName)).toEqual(["Alice Adams"]);
    expect(hub().view.pendingOpen).toBe(true);
    const alice = service.service.control.users().find((user) => user.userId === ALICE);
    expect(alice?.buddies).toContain(DAVE);
  });

  it("shows a failure with its action", async () => {
    const hub = await signedInHub(DAVE);
    service.service.control.forceResponse({
      path: "/buddies/accept",
      status: 400,
      body: "x".repeat(200),
      times: 1,
    });
    await act(() => acceptRequest(hub(), ALICE));
    expect(hub().view.errorText).toBe(
      "Something went wrong while trying to accept buddy. Try again.",
    );
  });
});

describe("declineRequest", () => {
  it("closes the dialog when the last request is declined", async () => {
    service.service.control.addBuddyRequest(ALICE, DAVE);
    const hub = await signedInHub(DAVE);
    act(() => hub().set.setPendingOpen(true));
    await act(() => declineRequest(hub(), ALICE));
    expect([hub().view.pending, hub().view.pendingOpen]).toEqual([[], false]);
    expect(service.service.control.users().find((u) => u.userId === DAVE)?.buddies).toEqual([]);
  });

  it("keeps the dialog open while requests remain", async () => {
    service.service.control.addBuddyRequest(ALICE, DAVE);
    service.service.control.addBuddyRequest(2, DAVE);
    const hub = await signedInHub(DAVE);
    act(() => hub().set.setPendingOpen(true));
    await act(() => declineRequest(hub(), ALICE));
    expect(hub().view.pending.map((request) => request.userId)).toEqual([2]);
    expect(hub().view.pendingOpen).toBe(true);
  });

  it("closes the dialog and shows the fetch error when the refresh after it fails", async () => {
    service.service.control.addBuddyRequest(ALICE, DAVE);
    service.service.control.addBuddyRequest(2, DAVE);
    const hub = await signedInHub(DAVE);
    act(() => hub().set.setPendingOpen(true));
    service.service.control.forceResponse({ path: "/buddies", status: 503, times: 1 });
    await act(() => declineRequest(hub(), ALICE));
    expect(hub().view.pendingOpen).toBe(false);
    expect(hub().view.errorText).toBe("The server is having problems right now. Try again soon.");
    // The lists stay as they were.
    expect(hub().view.pending.map((request) => request.userId)).toEqual([ALICE, 2]);
  });

  it("shows a refused decline and leaves the dialog open", async () => {
    const hub = await signedInHub(DAVE);
    act(() => hub().set.setPendingOpen(true));
    await act(() => declineRequest(hub(), ALICE));
    expect(hub().view.errorText).toBe("404 no pending request from that user");
    expect(hub().view.pendingOpen).toBe(true);
  });
});
