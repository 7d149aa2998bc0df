// Calls the host from inside one of the client's pages, as the page's own code would.

export type HostAnswer = { ok: true; value: unknown } | { ok: false; reason: string };

export async function invokeIn(
  browser: WebdriverIO.Browser,
  op: string,
  args: Record<string, unknown> = {},
): Promise<HostAnswer> {
  // A refusal comes back as a value. (Its text is not in a field named "error": the driver would
  // take such a result for an error of its own.)
  return browser.execute(
    (op: string, args: Record<string, unknown>) =>
      new Promise<HostAnswer>((resolve) => {
        const bridge = (
          window as unknown as { __nuvik: { invoke(o: string, a: unknown): Promise<unknown> } }
        ).__nuvik;
        bridge.invoke(op, args).then(
          (value) => resolve({ ok: true, value: value ?? null }),
          (error: unknown) =>
            resolve({ ok: false, reason: String((error as Error)?.message ?? error) }),
        );
      }),
    op,
    args,
  );
}

export async function currentLabel(browser: WebdriverIO.Browser): Promise<string> {
  return browser.execute(() => (window as unknown as { __nuvik: { label: string } }).__nuvik.label);
}

// The driver's handle of every open window, by the window's label.
export async function handlesByLabel(browser: WebdriverIO.Browser): Promise<Map<string, string>> {
  const current = await browser.getWindowHandle().catch(() => undefined);
  const byLabel = new Map<string, string>();
  for (const handle of await browser.getWindowHandles()) {
    await browser.switchToWindow(handle);
    byLabel.set(await currentLabel(browser), handle);
  }
  if (current) await browser.switchToWindow(current).catch(() => undefined);
  return byLabel;
}
