// Ctrl+A selects all of the text field it is pressed in, and nothing elsewhere: a window of the
// program is no web page whose labels and buttons could be selected as one text.

const TEXT_INPUT_TYPES = new Set([
  "",
  "text",
  "search",
  "email",
  "password",
  "url",
  "tel",
  "number",
]);

// Whether Ctrl+A has text of its own to select at `target`: a text field or an editable area.
export function selectsOwnText(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(target.type);
  const editable = target.closest("[contenteditable]");
  return editable !== null && editable.getAttribute("contenteditable") !== "false";
}

export function isSelectAllKey(event: KeyboardEvent): boolean {
  return (
    (event.ctrlKey || event.metaKey) &&
    !event.altKey &&
    !event.shiftKey &&
    event.key.toLowerCase() === "a"
  );
}

// Installs the rule in the page once.
export function keepSelectAllInFields(page: Document = document): void {
  page.addEventListener("keydown", (event) => {
    if (isSelectAllKey(event) && !selectsOwnText(event.target)) event.preventDefault();
  });
}
