// The runs of a text that emoticons leave alone: links (also a scheme with one slash) and e-mail
// addresses. They are the matches, from left to right, of the any-case expression
//   https?:\/\/[^\s<]*|https?:\/[^\s<]*|www\.[^\s<]+|[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}
// found here in one pass: the expression itself backtracks through every start inside a long word
// (its e-mail part), which costs the square of the word's length.

export interface TextRun {
  start: number;
  end: number;
}

// Where a link begins; "www." needs one more character that a link may hold.
const LINK_START = /https?:\/|www\.(?=[^\s<])/gi;
const LINK_REST = /[^\s<]*/y;

const inRange = (code: number, low: number, high: number) => code >= low && code <= high;
const isLetter = (code: number) => inRange(code, 65, 90) || inRange(code, 97, 122);
const isDigit = (code: number) => inRange(code, 48, 57);
// "." and "-"
const isDomainMark = (code: number) => code === 46 || code === 45;
const isDomainChar = (code: number) => isLetter(code) || isDigit(code) || isDomainMark(code);
// "_", "%" and "+" as well
const isLocalChar = (code: number) =>
  isDomainChar(code) || code === 95 || code === 37 || code === 43;
const DOT = 46;

// The first link at or after a position; past the end when there is none.
function linkFrom(text: string, from: number): TextRun {
  LINK_START.lastIndex = from;
  const found = LINK_START.exec(text);
  if (!found) return { start: Infinity, end: Infinity };
  LINK_REST.lastIndex = found.index + found[0].length;
  LINK_REST.exec(text);
  return { start: found.index, end: LINK_REST.lastIndex };
}

// The end of an address whose "@" stands at `at`: the domain's last dot that two letters follow,
// and then every letter after it; nothing when the domain has no such dot.
function addressEnd(text: string, at: number): number | undefined {
  let domainEnd = at + 1;
  while (domainEnd < text.length && isDomainChar(text.charCodeAt(domainEnd))) domainEnd += 1;
  for (let dot = domainEnd - 3; dot >= at + 2; dot -= 1) {
    if (text.charCodeAt(dot) !== DOT) continue;
    if (!isLetter(text.charCodeAt(dot + 1)) || !isLetter(text.charCodeAt(dot + 2))) continue;
    let end = dot + 3;
    while (end < domainEnd && isLetter(text.charCodeAt(end))) end += 1;
    return end;
  }
  return undefined;
}

// Finds the leftmost address at or after a position. Each "@" is looked at once: one that gives
// no address at some position gives none at any later one either.
function addressFinder(text: string) {
  let searchFrom = 0;
  let found: TextRun | undefined;
  return (from: number): TextRun | undefined => {
    if (found && found.start >= from) return found;
    found = undefined;
    for (let at = text.indexOf("@", Math.max(searchFrom, from)); at >= 0;) {
      let start = at;
      while (start > from && isLocalChar(text.charCodeAt(start - 1))) start -= 1;
      const end = start < at ? addressEnd(text, at) : undefined;
      searchFrom = at + 1;
      if (end !== undefined) {
        found = { start, end };
        return found;
      }
      at = text.indexOf("@", searchFrom);
    }
    searchFrom = text.length;
    return undefined;
  };
}

export function findProtectedRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  const nextAddress = addressFinder(text);
  let link = linkFrom(text, 0);
  let from = 0;
  while (from < text.length) {
    if (link.start < from) link = linkFrom(text, from);
    const address = nextAddress(from);
    // At one position a link is tried before an address.
    const run = !address || link.start <= address.start ? link : address;
    if (run.start === Infinity) break;
    runs.push(run);
    from = run.end;
  }
  return runs;
}
