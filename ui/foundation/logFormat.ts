// Console arguments as the text of one log line. The web view writes a logged value to the
// program's output as its string form ("[object Map]"), so each value is written out here: a Map as
// its entries, a Set as its values, other objects and arrays as JSON, an Error as its name and
// message. Each value is cut after LOG_VALUE_LENGTH characters, and building it stops there, so a
// large value costs no more than a short one.

export const LOG_VALUE_LENGTH = 400;
export const CUT_MARK = "…[cut]";
// Nesting deeper than this is shown as its kind only.
const DEPTH_LIMIT = 6;

// Thrown inside a value's writing once its text is long enough.
class Full extends Error {}

class Writer {
  private text = "";
  constructor(private readonly limit: number) {}

  add(part: string): void {
    this.text += part;
    if (this.text.length > this.limit) throw new Full();
  }

  // The text, cut after the limit (never between the two halves of a surrogate pair).
  result(): string {
    if (this.text.length <= this.limit) return this.text;
    let end = this.limit;
    const code = this.text.charCodeAt(end - 1);
    if (code >= 0xd800 && code <= 0xdbff) end -= 1;
    return this.text.slice(0, end) + CUT_MARK;
  }
}

const isPlainObject = (value: object): boolean => {
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
};

function constructorName(value: object): string {
  const constructor: unknown = (value as { constructor?: unknown }).constructor;
  return typeof constructor === "function" && constructor.name !== "" ? constructor.name : "Object";
}

function errorText(error: Error): string {
  const name = typeof error.name === "string" && error.name !== "" ? error.name : "Error";
  const message = typeof error.message === "string" ? error.message : "";
  return message === "" ? name : `${name}: ${message}`;
}

type Collection<K extends string> = { size: number } & Record<K, () => IterableIterator<unknown>>;

// A Map or a Set, or a class that stands for one (that names itself so and has its methods).
function isCollection<K extends string>(
  value: object,
  kind: "Map" | "Set",
  items: K,
): value is Collection<K> {
  if (kind === "Map" ? value instanceof Map : value instanceof Set) return true;
  const named = Object.prototype.toString.call(value) === `[object ${kind}]`;
  const { size } = value as { size?: unknown };
  return (
    named && typeof size === "number" && typeof (value as Record<K, unknown>)[items] === "function"
  );
}

// A string inside a structure, quoted as JSON; only as much of it as can still be shown.
function quoted(text: string, room: number): string {
  return JSON.stringify(text.length > room ? text.slice(0, room) : text);
}

// A property whose getter throws.
const UNREADABLE = Symbol("unreadable");

function readProperty(value: object, key: string): unknown {
  try {
    return (value as Record<string, unknown>)[key];
  } catch {
    return UNREADABLE;
  }
}

class ValueWriter {
  private readonly open = new Set<object>();
  constructor(
    private readonly out: Writer,
    private readonly limit: number,
  ) {}

  write(value: unknown, depth: number, nested: boolean): void {
    if (typeof value === "string") this.out.add(nested ? quoted(value, this.limit) : value);
    else if (typeof value === "bigint") this.out.add(`${value}n`);
    else if (typeof value === "symbol") this.out.add(value.toString());
    else if (typeof value === "function") {
      this.out.add(value.name ? `[Function ${value.name}]` : "[Function]");
    } else if (typeof value !== "object" || value === null) this.out.add(String(value));
    else if (this.open.has(value)) this.out.add("[Circular]");
    else {
      this.open.add(value);
      try {
        this.writeObject(value, depth);
      } finally {
        this.open.delete(value);
      }
    }
  }

  private writeObject(value: object, depth: number): void {
    if (value instanceof Error) {
      this.out.add(errorText(value));
      if (value.cause !== undefined) {
        this.out.add(" (cause: ");
        this.write(value.cause, depth + 1, false);
        this.out.add(")");
      }
    } else if (value instanceof Date) {
      this.out.add(Number.isNaN(value.getTime()) ? "Invalid Date" : value.toISOString());
    } else if (ArrayBuffer.isView(value)) {
      const length = "length" in value ? Number(value.length) : value.byteLength;
      this.out.add(`${constructorName(value)}(${length})`);
    } else if (isCollection(value, "Map", "entries")) {
      this.writeEntries(`Map(${value.size})`, value.entries(), depth, true);
    } else if (isCollection(value, "Set", "values")) {
      this.writeEntries(`Set(${value.size})`, value.values(), depth, false);
    } else if (Array.isArray(value)) {
      this.writeArray(value, depth);
    } else {
      this.writeRecord(value, depth);
    }
  }

  private writeEntries(
    head: string,
    items: IterableIterator<unknown>,
    depth: number,
    pairs: boolean,
  ): void {
    if (depth >= DEPTH_LIMIT) {
      this.out.add(`[${head}]`);
      return;
    }
    this.out.add(`${head} {`);
    let first = true;
    for (const item of items) {
      if (!first) this.out.add(", ");
      first = false;
      if (pairs) {
        const [key, entry] = item as [unknown, unknown];
        this.write(key, depth + 1, true);
        this.out.add(" => ");
        this.write(entry, depth + 1, true);
      } else {
        this.write(item, depth + 1, true);
      }
    }
    this.out.add("}");
  }

  // As JSON: an item that JSON cannot hold is null.
  private writeArray(value: readonly unknown[], depth: number): void {
    if (depth >= DEPTH_LIMIT) {
      this.out.add("[Array]");
      return;
    }
    this.out.add("[");
    for (let index = 0; index < value.length; index += 1) {
      if (index > 0) this.out.add(",");
      const item: unknown = value[index];
      const skipped = item === undefined || typeof item === "function" || typeof item === "symbol";
      if (skipped) this.out.add("null");
      else this.write(item, depth + 1, true);
    }
    this.out.add("]");
  }

  // As JSON: its own enumerable properties, without those JSON leaves out; one with a toJSON
  // (a URL, say) as what that gives. Another class than Object is named before it.
  private writeRecord(value: object, depth: number): void {
    const prefix = isPlainObject(value) ? "" : `${constructorName(value)} `;
    if (depth >= DEPTH_LIMIT) {
      this.out.add(`[${prefix === "" ? "Object" : prefix.trim()}]`);
      return;
    }
    const toJSON: unknown = (value as { toJSON?: unknown }).toJSON;
    if (typeof toJSON === "function") {
      this.write(toJSON.call(value), depth + 1, true);
      return;
    }
    this.out.add(`${prefix}{`);
    let first = true;
    for (const key of Object.keys(value)) {
      const item = readProperty(value, key);
      const skipped = typeof item === "function" || typeof item === "symbol";
      if (item === undefined || (skipped && item !== UNREADABLE)) continue;
      if (!first) this.out.add(",");
      first = false;
      this.out.add(`${quoted(key, this.limit)}:`);
      if (item === UNREADABLE) this.out.add("[unreadable]");
      else this.write(item, depth + 1, true);
    }
    this.out.add("}");
  }
}

// One logged value as text of at most `limit` characters (and the cut mark).
export function formatLogValue(value: unknown, limit = LOG_VALUE_LENGTH): string {
  const out = new Writer(limit);
  try {
    new ValueWriter(out, limit).write(value, 0, false);
  } catch (error) {
    // A proxy or an iterator that throws: the value is shown as far as it could be read.
    if (!(error instanceof Full)) return `${out.result()}[unreadable]`;
  }
  return out.result();
}

const DIRECTIVE = /%[sdifoOc%]/g;

// The console's own directives in a first text followed by more values: %s %d %i %f %o %O take
// the next value, %c takes its style and shows nothing, %% is a "%".
function substitute(format: string, values: readonly unknown[]): { text: string; used: number } {
  let used = 0;
  const text = format.replace(DIRECTIVE, (directive) => {
    if (directive === "%%") return "%";
    if (used >= values.length) return directive;
    const value = values[used];
    used += 1;
    switch (directive) {
      case "%c":
        return "";
      case "%d":
      case "%i":
        return typeof value === "symbol" ? "NaN" : String(Math.trunc(Number(value)));
      case "%f":
        return typeof value === "symbol" ? "NaN" : String(Number(value));
      default:
        return formatLogValue(value);
    }
  });
  return { text, used };
}

// The values of one console call as one line of text.
export function formatLogLine(values: readonly unknown[]): string {
  const [first, ...rest] = values;
  if (typeof first === "string" && rest.length > 0 && first.includes("%")) {
    const { text, used } = substitute(first, rest);
    return [formatLogValue(text), ...rest.slice(used).map((value) => formatLogValue(value))].join(
      " ",
    );
  }
  return values.map((value) => formatLogValue(value)).join(" ");
}
