// Navigation of a window's page that first lets a young page settle.
//
// Every page starts a muted trial playback as it shows. A page torn down while that sound's media
// pipeline is still starting can deadlock the web process inside the web view's GStreamer code
// (the main thread waits for a streaming thread that waits for the main thread), and then every
// window of the program stops answering. Users do not navigate this way; the tests do, so they
// wait until the page is old enough for the trial to have ended.
import { sleep } from "./wait";

const SETTLED_AFTER_MS = 1_500;

export async function navigateWhenSettled(browser: WebdriverIO.Browser, url: string) {
  const ageMs = await browser.execute(() => performance.now());
  if (ageMs < SETTLED_AFTER_MS) await sleep(SETTLED_AFTER_MS - ageMs);
  await browser.url(url);
}
