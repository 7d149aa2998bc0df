// Keeps one section of RESULTS.md: the text under "## <title>" up to the next "## " heading is
// replaced, other sections stay as they are.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const FILE = join(import.meta.dirname, "RESULTS.md");

export function writeSection(title: string, body: string): void {
  const text = existsSync(FILE) ? readFileSync(FILE, "utf8") : "# Soak results\n";
  const heading = `## ${title}\n`;
  const section = `${heading}\n${body.trim()}\n`;
  const start = text.indexOf(heading);
  if (start === -1) {
    writeFileSync(FILE, `${text.trimEnd()}\n\n${section}`);
    return;
  }
  const next = text.indexOf("\n## ", start + heading.length);
  const rest = next === -1 ? "" : text.slice(next + 1);
  writeFileSync(FILE, `${text.slice(0, start)}${section}${rest ? `\n${rest}` : ""}`);
}
