// For tests of texts that take their direction from themselves: which elements do, and finding a
// text that such elements break into pieces.

// An element that takes its direction from its own text: a <bdi> or one with dir="auto".
export const takesOwnDirection = (element: Element): boolean =>
  element.tagName === "BDI" || element.getAttribute("dir") === "auto";

// The texts of the elements inside `container` (itself included) that take their direction from
// their own text, in document order.
export function ownDirectionTexts(container: Element): string[] {
  const found = [container, ...container.querySelectorAll("*")].filter(takesOwnDirection);
  return found.map((element) => element.textContent ?? "");
}

// A matcher for Testing Library's text queries: the innermost element whose whole text is `text`,
// across the pieces a <bdi> cuts it into.
export const wholeText =
  (text: string) =>
  (_: string, element: Element | null): boolean =>
    element?.textContent === text &&
    ![...element.children].some((child) => child.textContent === text);
