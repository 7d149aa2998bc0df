import { describe, expect, it, vi } from "vitest";

import { collectListenerStops } from "./listenerStops";

describe("collectListenerStops", () => {
  it("stops the kept listeners once, at the teardown", () => {
    const listeners = collectListenerStops();
    const first = vi.fn();
    const second = vi.fn();
    listeners.keep(first);
    listeners.keep(second);
    expect(listeners.stopped).toBe(false);
    listeners.stopAll();
    listeners.stopAll();
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);
    expect(listeners.stopped).toBe(true);
  });

  it("stops a listener at once when its registration completes after the teardown", () => {
    const listeners = collectListenerStops();
    listeners.stopAll();
    const late = vi.fn();
    listeners.keep(late);
    expect(late).toHaveBeenCalledTimes(1);
  });
});
