// A client signed in with a token the stand-in issued, as a user who signed in before would be,
// and the chat window a click in its buddy list opens.
import { type Client, type ClientOptions, makeHome, startClient } from "./client";
import type { ServiceAndDisplay } from "./fixture";
import { waitFor } from "./wait";
import { inWindow } from "./windows";

// Started signed in as `userId`, its main window loaded again and connected to the service.
export async function startSignedIn(
  world: ServiceAndDisplay,
  userId: number,
  homeName: string,
  env?: ClientOptions["env"],
): Promise<Client> {
  const client = await startClient({ display: world.display, home: makeHome(homeName), env });
  const { browser } = client;
  await browser.$("main[data-view]").waitForExist();
  const token = world.service.control.issueToken(userId);
  await browser.execute((value: string) => localStorage.setItem("im_token", value), token);
  await browser.url("nuvik://localhost/");
  await waitFor(`user ${userId}'s realtime connection`, () =>
    world.service.control.sockets({ userId }).length > 0 ? true : undefined,
  );
  return client;
}

// Clicks the buddy's row in the main window's list and waits until the chat window `label`
// listens; the driver is left in that window.
export async function openChatFromList(
  client: Client,
  buddyName: string,
  label: string,
): Promise<void> {
  const { browser } = client;
  const row = await browser.$(`button*=${buddyName}`);
  await row.waitForClickable();
  await row.click();
  await inWindow(browser, label);
  await browser.$("main[data-listening=true]").waitForExist();
}
