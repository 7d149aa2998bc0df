// Records, in the page of the window the driver is in (the main window's, where the tests play
// its part), the window events it hears, for the test to read back.

export interface HeardEvent {
  event: string;
  payload: unknown;
}

// Starts recording the named events, forgetting what was heard before unless `keepHeard`;
// resolves once every listener is registered.
export async function listenInMain(
  browser: WebdriverIO.Browser,
  events: string[],
  { keepHeard = false } = {},
): Promise<void> {
  await browser.executeAsync(
    (names: string[], keep: boolean, done: () => void) => {
      const page = window as unknown as {
        __heard?: unknown[];
        __nuvik: { listen(e: string, t: null, h: (r: unknown) => void): Promise<number> };
      };
      if (!keep || !page.__heard) page.__heard = [];
      void Promise.all(
        names.map((name) =>
          page.__nuvik.listen(name, null, (record) => {
            const { event, payload } = record as HeardEvent;
            page.__heard?.push({ event, payload });
          }),
        ),
      ).then(() => done());
    },
    events,
    keepHeard,
  );
}

// What was heard since listenInMain, in arrival order.
export const heardInMain = (browser: WebdriverIO.Browser) =>
  browser.execute(
    () => ((window as unknown as { __heard?: HeardEvent[] }).__heard ?? []) as HeardEvent[],
  );
