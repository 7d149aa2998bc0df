import { WebSocket } from "ws";
import type { RunningService } from "./index";
import { asObject, parseJson } from "./readers";
import type { Frame } from "./types";

// Helpers for the service's own tests (started with startStandIn on a free port): signed-in
// requests, and a WebSocket client that queues what it receives.

const WAIT_MS = 5_000;

export interface ApiReply {
  status: number;
  headers: Headers;
  text: string;
  json: unknown;
}

export async function api(
  service: RunningService,
  method: string,
  path: string,
  options: { token?: string; body?: unknown; headers?: Record<string, string> } = {},
): Promise<ApiReply> {
  const headers: Record<string, string> = { ...options.headers };
  if (options.token !== undefined) headers.Authorization = `Bearer ${options.token}`;
  let body: string | FormData | undefined;
  if (options.body instanceof FormData) {
    body = options.body;
  } else if (options.body !== undefined) {
    body = JSON.stringify(options.body);
    headers["Content-Type"] ??= "application/json";
  }
  const res = await fetch(`${service.url}${path}`, { method, headers, body });
  const text = await res.text();
  return { status: res.status, headers: res.headers, text, json: parseJson(text) };
}

export async function login(
  service: RunningService,
  email: string,
  password = "password",
): Promise<string> {
  const reply = await api(service, "POST", "/auth/login", { body: { email, password } });
  const token = asObject(reply.json)?.token;
  if (reply.status !== 200 || typeof token !== "string") {
    throw new Error(`login of ${email} failed: ${reply.status} ${reply.text}`);
  }
  return token;
}

export function userIdOf(service: RunningService, email: string): number {
  const user = service.control.userByEmail(email);
  if (!user) throw new Error(`no user ${email}`);
  return user.userId;
}

export function tokenSubject(token: string): number {
  const claims = asObject(
    parseJson(Buffer.from(token.split(".")[1] ?? "", "base64url").toString()),
  );
  const sub = claims?.sub;
  if (typeof sub !== "number") throw new Error("token without sub");
  return sub;
}

export class TestSocket {
  readonly received: Frame[] = [];
  // The text of every message, in arrival order.
  readonly texts: string[] = [];
  readonly closed: Promise<{ code: number; reason: string }>;
  private readonly taken = new Set<number>();
  private waiters: (() => void)[] = [];

  private constructor(readonly ws: WebSocket) {
    ws.on("message", (raw: Buffer) => {
      this.texts.push(raw.toString("utf8"));
      const obj = asObject(parseJson(raw.toString("utf8")));
      const type = typeof obj?.type === "string" ? obj.type : "<not a frame>";
      this.received.push({ type, data: asObject(obj?.data) ?? {} });
      this.wake();
    });
    this.closed = new Promise((resolve) => {
      ws.on("close", (code, reason) => {
        resolve({ code, reason: reason.toString("utf8") });
        this.wake();
      });
    });
  }

  static async open(service: RunningService): Promise<TestSocket> {
    const ws = new WebSocket(service.wsUrl);
    await new Promise<void>((resolve, reject) => {
      ws.once("open", () => resolve());
      ws.once("error", reject);
    });
    return new TestSocket(ws);
  }

  // Opens a socket and says HELLO; resolves once the service has handled it.
  static async signedIn(
    service: RunningService,
    token: string,
    device = "desktop",
  ): Promise<TestSocket> {
    const socket = await TestSocket.open(service);
    const afterSeq = service.control.lastFrameSeq();
    socket.send("HELLO", { token, device, client: "deskview-main" });
    const userId = tokenSubject(token);
    await service.control.waitForFrame({ type: "HELLO", dir: "fromClient", afterSeq, userId });
    return socket;
  }

  send(type: string, data: Record<string, unknown> = {}): void {
    this.ws.send(JSON.stringify({ type, data }));
  }

  // The first frame of that type (and matching `where`) not taken before; waits for it.
  next(type: string, where: (data: Record<string, unknown>) => boolean = () => true) {
    return new Promise<Record<string, unknown>>((resolve, reject) => {
      const look = (): boolean => {
        const index = this.received.findIndex(
          (f, i) => !this.taken.has(i) && f.type === type && where(f.data),
        );
        if (index < 0) return false;
        this.taken.add(index);
        resolve(this.received[index]?.data ?? {});
        return true;
      };
      if (look()) return;
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        const seen = this.received.map((f) => f.type).join(", ");
        reject(new Error(`no ${type} frame arrived (received: ${seen || "nothing"})`));
      }, WAIT_MS);
      const waiter = (): void => {
        if (look()) {
          clearTimeout(timer);
          this.waiters = this.waiters.filter((w) => w !== waiter);
        }
      };
      this.waiters.push(waiter);
    });
  }

  types(): string[] {
    return this.received.map((f) => f.type);
  }

  close(): Promise<{ code: number; reason: string }> {
    this.ws.close();
    return this.closed;
  }

  private wake(): void {
    for (const waiter of [...this.waiters]) waiter();
  }
}
