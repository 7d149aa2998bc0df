import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { sharedServiceAndDisplay } from "../harness/fixture";
import { sleep, waitFor } from "../harness/wait";
import { X11 } from "../harness/x11";
import { BOB, CAROL, invokeMany, openPicker, type SignedIn, startSignedIn } from "./taken-over";

// A script in the start-group-chat window asks the main window to start a group 30 times, to all
// windows and to the main window alone: one group starts, and one group window opens. The next
// picker the user opens starts one more.
describe("a picker page that asks for many groups", () => {
  const running = sharedServiceAndDisplay();
  let alice: SignedIn;
  const groupWindows = () =>
    new X11(running.display.name).windowsOf(alice.client.pid, "Group \u2013 Group Chat");

  beforeAll(async () => {
    alice = await startSignedIn(running, "picker-alice");
  });

  afterAll(async () => {
    await alice?.stop();
  });

  async function flood(picker: WebdriverIO.Browser): Promise<void> {
    const payload = { selectedUserIds: [BOB, CAROL] };
    const answers = [
      ...(await invokeMany(
        picker,
        "event.emit",
        () => ({ event: "start-group-chat", payload }),
        15,
      )),
      ...(await invokeMany(
        picker,
        "event.emit_to",
        () => ({ label: "main", event: "start-group-chat", payload }),
        15,
      )),
    ];
    expect(answers.every((answer) => answer.ok)).toBe(true);
  }

  it("starts one group for one picker window, however often its page asks", async () => {
    await flood(await openPicker(alice));
    await waitFor("the group", () =>
      running.service.control.groups().length > 0 ? true : undefined,
    );
    await waitFor("its window", async () => ((await groupWindows()).length > 0 ? true : undefined));
    await sleep(3_000);
    expect(running.service.control.groups()).toHaveLength(1);
    expect(await groupWindows()).toHaveLength(1);
  });

  it("starts one more from the next picker the user opens", async () => {
    // The taken-over picker is still open: the user closes it as its frame's button does.
    const old = await alice.to("start-group-chat");
    await old.closeWindow();
    await waitFor("the picker to close", async () =>
      (await alice.client.browser.getWindowHandles()).length === 2 ? true : undefined,
    );
    await flood(await openPicker(alice));
    await waitFor("the second group", () =>
      running.service.control.groups().length > 1 ? true : undefined,
    );
    await sleep(3_000);
    expect(running.service.control.groups()).toHaveLength(2);
    expect(await groupWindows()).toHaveLength(2);
  });
});
