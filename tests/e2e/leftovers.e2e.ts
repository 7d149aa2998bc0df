import { describe, expect, it } from "vitest";

import { makeHome, startClient } from "./harness/client";
import { sharedServiceAndDisplay } from "./harness/fixture";
import { killPid, processesOfHome } from "./harness/processes";
import { submitSignInForm } from "./harness/sign-in-form";
import { sleep, waitFor } from "./harness/wait";

// A client the tests start leaves nothing running once it is stopped: not its session bus, not
// the accessibility bus that bus started, not a web process.
describe("what a client leaves behind", () => {
  const running = sharedServiceAndDisplay();

  it.each([
    { how: "closed through the driver", kill: false },
    { how: "killed with SIGKILL", kill: true },
  ])("leaves no process when it is $how", async ({ kill }) => {
    const home = makeHome("leftovers");
    const client = await startClient({ display: running.display, home });
    // Signed in through the form, as a user does: the session bus starts the accessibility bus.
    const { browser } = client;
    await submitSignInForm(browser, "alice@example.com");
    await browser.$("[data-buddy-row]").waitForExist();
    await sleep(500);
    expect(processesOfHome(home.root).length).toBeGreaterThan(1);
    if (kill) killPid(client.pid, "SIGKILL");
    await client.stop();
    const left = await waitFor("the client's processes to end", () =>
      processesOfHome(home.root).length === 0 ? [] : undefined,
    ).catch(() => processesOfHome(home.root));
    expect(left).toEqual([]);
  });
});
