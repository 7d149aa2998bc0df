// A text of the user (a name, a status) inside a sentence of the interface is set off as an
// isolate: its own direction then neither turns the sentence around nor reorders the words next
// to it ("דנה (בבית) nudged you"). In a string it stands between FIRST STRONG ISOLATE and POP
// DIRECTIONAL ISOLATE, the marks of plain text; IsolatedText draws each such run as a <bdi>.

const FIRST_STRONG_ISOLATE = "\u2068";
const POP_DIRECTIONAL_ISOLATE = "\u2069";
// LEFT-TO-RIGHT, RIGHT-TO-LEFT and FIRST STRONG ISOLATE.
const isIsolateStart = (char: string) => char >= "\u2066" && char <= "\u2068";

// The text marked as one isolate. Its own isolates are balanced first: a closing mark without an
// opening one would end the isolate early, and one left open is closed.
export function isolate(text: string): string {
  let open = 0;
  let balanced = "";
  for (const char of text) {
    if (isIsolateStart(char)) open += 1;
    else if (char === POP_DIRECTIONAL_ISOLATE) {
      if (open === 0) continue;
      open -= 1;
    }
    balanced += char;
  }
  return FIRST_STRONG_ISOLATE + balanced + POP_DIRECTIONAL_ISOLATE.repeat(open + 1);
}

export interface TextRun {
  text: string;
  isolated: boolean;
}

// A text cut into its runs: those marked by `isolate` (without their marks) and the rest. Empty
// runs are left out.
export function isolatedRuns(text: string): TextRun[] {
  const runs: TextRun[] = [];
  let depth = 0;
  let start = 0;
  const end = (at: number, isolated: boolean) => {
    if (at > start) runs.push({ text: text.slice(start, at), isolated });
  };
  for (let at = 0; at < text.length; at += 1) {
    const char = text.charAt(at);
    if (depth === 0) {
      if (char !== FIRST_STRONG_ISOLATE) continue;
      end(at, false);
      depth = 1;
      start = at + 1;
    } else if (isIsolateStart(char)) depth += 1;
    else if (char === POP_DIRECTIONAL_ISOLATE) {
      depth -= 1;
      if (depth > 0) continue;
      end(at, true);
      start = at + 1;
    }
  }
  end(text.length, depth > 0);
  return runs;
}
