// Every console call of the page writes its values as readable text (logFormat.ts): the web view
// copies only the text of a console line to the program's output.
import { formatLogLine } from "./logFormat";

const LEVELS = ["debug", "info", "log", "warn", "error"] as const;
type Level = (typeof LEVELS)[number];
type LogCall = (...values: unknown[]) => void;

const readable = new WeakSet<LogCall>();

export function installReadableConsole(target: Pick<Console, Level> = console): void {
  for (const level of LEVELS) {
    const original: LogCall = target[level];
    if (readable.has(original)) continue;
    const call: LogCall = (...values) => original.call(target, formatLogLine(values));
    readable.add(call);
    target[level] = call;
  }
}
