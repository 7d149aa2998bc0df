import { beforeAll, describe, expect, it } from "vitest";

import { keepSelectAllInFields } from "./selectAll";

const fields: Record<string, string> = {
  textarea: "<textarea></textarea>",
  "text field": '<input type="text">',
  "field of no type": "<input>",
  "search field": '<input type="search">',
  "password field": '<input type="password">',
  "editable area": '<div contenteditable="true"><span>text</span></div>',
};
const elsewhere: Record<string, string> = {
  "the page": "",
  button: "<button>Send</button>",
  checkbox: '<input type="checkbox">',
  label: "<label>Buddy list</label>",
  "message text": "<p>hello there</p>",
  "area made not editable": '<div contenteditable="false">no</div>',
};

beforeAll(() => keepSelectAllInFields());

// Presses the keys on the first element of `html`, or on the page itself.
function press(html: string, init: KeyboardEventInit): boolean {
  document.body.innerHTML = html;
  const target = document.body.querySelector("span") ?? document.body.firstElementChild;
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  (target ?? document.body).dispatchEvent(event);
  return event.defaultPrevented;
}

describe("Ctrl+A", () => {
  it.each(Object.entries(fields))("selects the text of a %s", (_, html) => {
    expect(press(html, { key: "a", ctrlKey: true })).toBe(false);
  });

  it.each(Object.entries(elsewhere))("selects nothing on %s", (_, html) => {
    expect(press(html, { key: "a", ctrlKey: true })).toBe(true);
    expect(press(html, { key: "A", ctrlKey: true })).toBe(true);
  });

  it.each<[string, KeyboardEventInit]>([
    ["A alone", { key: "a" }],
    ["Ctrl+Shift+A", { key: "A", ctrlKey: true, shiftKey: true }],
    ["Ctrl+Alt+A", { key: "a", ctrlKey: true, altKey: true }],
    ["Ctrl+C", { key: "c", ctrlKey: true }],
  ])("leaves %s to the page", (_, init) => {
    expect(press("<p>hello</p>", init)).toBe(false);
  });
});
