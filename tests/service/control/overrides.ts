// Rules that tests put in front of the routes: answer with a given status, body and headers (a
// redirect's Location, say), wait before handling, or hold a request and never answer it. A rule names a path ("/buddies", or a prefix ending in "*", "/messages*"),
// optionally a method (without one it matches every method but OPTIONS) and optionally how
// many times it applies; rules are tried in the order they were added.

export interface RuleScope {
  path: string;
  method?: string;
  // How many requests the rule applies to; without it, every request until cleared.
  times?: number;
}

export interface ResponseRuleInput extends RuleScope {
  status: number;
  // A text is sent as it is; any other value as JSON.
  body?: unknown;
  // Bytes, in base64, in place of a body.
  bodyBase64?: string;
  contentType?: string;
  // Further headers of the answer, such as a redirect's Location.
  headers?: Record<string, string>;
}

export interface DelayRuleInput extends RuleScope {
  ms: number;
}

export interface ResponseRule {
  id: number;
  kind: "response";
  path: string;
  method: string | null;
  remaining: number | null;
  status: number;
  body: string;
  bodyEncoding: "utf8" | "base64";
  contentType: string;
  headers: Record<string, string>;
}

export interface DelayRule {
  id: number;
  kind: "delay";
  path: string;
  method: string | null;
  remaining: number | null;
  ms: number;
}

// A request that is taken and never answered, such as a WebSocket upgrade that a front swallows.
export interface HoldRule {
  id: number;
  kind: "hold";
  path: string;
  method: string | null;
  remaining: number | null;
}

export type Rule = ResponseRule | DelayRule | HoldRule;

function matches(rule: Rule, method: string, pathname: string): boolean {
  if (rule.remaining !== null && rule.remaining <= 0) return false;
  if (rule.method === null ? method === "OPTIONS" : rule.method !== method) return false;
  return rule.path.endsWith("*")
    ? pathname.startsWith(rule.path.slice(0, -1))
    : pathname === rule.path;
}

const HEADER_NAME = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;
const HEADER_VALUE = /^[^\r\n\0]*$/;

function answerHeaders(given: Record<string, string> = {}): Record<string, string> {
  for (const [name, value] of Object.entries(given)) {
    if (!HEADER_NAME.test(name) || typeof value !== "string" || !HEADER_VALUE.test(value)) {
      throw new Error(`header ${JSON.stringify(name)} is a header name with a text of one line`);
    }
  }
  return { ...given };
}

function scope(input: RuleScope): Pick<Rule, "path" | "method" | "remaining"> {
  if (typeof input.path !== "string" || !input.path.startsWith("/")) {
    throw new Error("a rule's path begins with /");
  }
  const times = input.times;
  if (times !== undefined && !(Number.isInteger(times) && times > 0)) {
    throw new Error("times is a positive integer");
  }
  return {
    path: input.path,
    method: input.method ? input.method.toUpperCase() : null,
    remaining: times ?? null,
  };
}

export class Overrides {
  private rules: Rule[] = [];
  private nextId = 1;

  addResponse(input: ResponseRuleInput): number {
    if (!Number.isInteger(input.status) || input.status < 100 || input.status > 599) {
      throw new Error("status is an HTTP status code");
    }
    const isText = typeof input.body === "string";
    const isBytes = typeof input.bodyBase64 === "string";
    const rule: ResponseRule = {
      id: this.nextId++,
      kind: "response",
      ...scope(input),
      status: input.status,
      body: isBytes
        ? String(input.bodyBase64)
        : isText
          ? String(input.body)
          : input.body === undefined
            ? ""
            : JSON.stringify(input.body),
      bodyEncoding: isBytes ? "base64" : "utf8",
      contentType:
        input.contentType ??
        (isBytes
          ? "application/octet-stream"
          : isText || input.body === undefined
            ? "text/plain; charset=utf-8"
            : "application/json"),
      headers: answerHeaders(input.headers),
    };
    this.rules.push(rule);
    return rule.id;
  }

  addDelay(input: DelayRuleInput): number {
    if (!Number.isFinite(input.ms) || input.ms < 0)
      throw new Error("ms is a number of milliseconds");
    const rule: DelayRule = { id: this.nextId++, kind: "delay", ...scope(input), ms: input.ms };
    this.rules.push(rule);
    return rule.id;
  }

  addHold(input: RuleScope): number {
    const rule: HoldRule = { id: this.nextId++, kind: "hold", ...scope(input) };
    this.rules.push(rule);
    return rule.id;
  }

  remove(id: number): boolean {
    const before = this.rules.length;
    this.rules = this.rules.filter((r) => r.id !== id);
    return this.rules.length < before;
  }

  clear(): void {
    this.rules = [];
  }

  list(): Rule[] {
    return this.rules.map((r) => ({ ...r }));
  }

  // Uses up one application of the first matching rule of the kind.
  take<K extends Rule["kind"]>(
    kind: K,
    method: string,
    pathname: string,
  ): Extract<Rule, { kind: K }> | undefined {
    const rule = this.rules.find(
      (r): r is Extract<Rule, { kind: K }> => r.kind === kind && matches(r, method, pathname),
    );
    if (rule && rule.remaining !== null) rule.remaining--;
    return rule;
  }
}
