// Moves the driver between the client's windows, found by their labels.
import { handlesByLabel } from "./bridge";
import { waitFor } from "./wait";

// Switches the driver to the window with that label once it is open; returns the driver.
export async function inWindow(
  browser: WebdriverIO.Browser,
  label: string,
): Promise<WebdriverIO.Browser> {
  const handle = await waitFor(`the window ${label}`, async () =>
    (await handlesByLabel(browser)).get(label),
  );
  await browser.switchToWindow(handle);
  return browser;
}

// Switches the driver to a window whose handle was found before, without visiting every window
// on the way as finding them does; returns the driver.
export async function inKnownWindow(
  browser: WebdriverIO.Browser,
  handles: ReadonlyMap<string, string>,
  label: string,
): Promise<WebdriverIO.Browser> {
  const handle = handles.get(label);
  if (!handle) throw new Error(`no window ${label}`);
  await browser.switchToWindow(handle);
  return browser;
}
