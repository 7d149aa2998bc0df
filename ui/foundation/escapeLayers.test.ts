import { afterEach, describe, expect, it } from "vitest";

import { pushEscapeLayer } from "./escapeLayers";

const escaped: string[] = [];
const removers: (() => void)[] = [];
const push = (name: string, closes = true) =>
  removers.push(pushEscapeLayer(() => (closes ? escaped.push(name) : undefined)));

function press(key: string, init: KeyboardEventInit = {}, at: EventTarget = document.body) {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  at.dispatchEvent(event);
  return event.defaultPrevented;
}

afterEach(() => {
  for (const remove of removers.splice(0)) remove();
  escaped.length = 0;
});

describe("Escape and the layers over a window", () => {
  it("closes the one on top, then the one under it", () => {
    push("settings");
    push("avatar picker");
    expect(press("Escape")).toBe(true);
    removers.pop()?.();
    expect(press("Escape")).toBe(true);
    expect(escaped).toEqual(["avatar picker", "settings"]);
  });

  it("closes nothing under a layer that Escape leaves open", () => {
    push("settings");
    push("re-authentication", false);
    expect(press("Escape")).toBe(true);
    expect(escaped).toEqual([]);
  });

  it.each<[string, string, KeyboardEventInit]>([
    ["another key", "Enter", {}],
    ["Escape while an input method composes", "Escape", { isComposing: true }],
  ])("leaves %s alone", (_, key, init) => {
    push("picker");
    expect(press(key, init)).toBe(false);
    expect(escaped).toEqual([]);
  });

  it("leaves an Escape that a field took for itself", () => {
    push("dialog");
    const field = document.createElement("input");
    document.body.append(field);
    field.addEventListener("keydown", (event) => event.preventDefault());
    press("Escape", {}, field);
    field.remove();
    expect(escaped).toEqual([]);
  });

  it("does nothing with no layer open, and stops listening once the last is gone", () => {
    expect(press("Escape")).toBe(false);
    push("picker");
    removers.pop()?.();
    expect(press("Escape")).toBe(false);
    expect(escaped).toEqual([]);
  });
});
