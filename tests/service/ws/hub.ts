import { WebSocket } from "ws";
import { asObject, parseJson } from "../readers";
import type { FrameLogEntry, UpgradeAttempt } from "../types";

// The open sockets, which user each belongs to once it said HELLO, and the log of every
// frame that went through them.

export interface Connection {
  id: number;
  ws: WebSocket;
  userId: number | null;
  device: string;
  client: string;
  remoteAddress: string;
  openedAtMs: number;
}

export interface ConnectionInfo {
  socketId: number;
  userId: number | null;
  device: string;
  client: string;
  remoteAddress: string;
  openedAtMs: number;
}

const FRAME_LOG_LIMIT = 20_000;

export type FrameListener = (entry: FrameLogEntry) => void;

interface CutOff {
  userId: number;
  type: string;
  times: number;
}

export class Hub {
  private readonly connections = new Map<number, Connection>();
  private readonly byUser = new Map<number, Set<Connection>>();
  private frameLog: FrameLogEntry[] = [];
  private upgradeLog: UpgradeAttempt[] = [];
  private nextSocketId = 1;
  private nextLogSeq = 1;
  private readonly listeners = new Set<FrameListener>();
  private cutOffs: CutOff[] = [];

  add(ws: WebSocket, remoteAddress: string): Connection {
    const conn: Connection = {
      id: this.nextSocketId++,
      ws,
      userId: null,
      device: "",
      client: "",
      remoteAddress,
      openedAtMs: Date.now(),
    };
    this.connections.set(conn.id, conn);
    return conn;
  }

  // Binds a socket to its user after HELLO; true when it is the user's first socket.
  bind(conn: Connection, userId: number, device: string, client: string): boolean {
    conn.userId = userId;
    conn.device = device;
    conn.client = client;
    const set = this.byUser.get(userId) ?? new Set<Connection>();
    const first = set.size === 0;
    set.add(conn);
    this.byUser.set(userId, set);
    return first;
  }

  // Forgets a closed socket: "last" when it was its user's last one, "unknown" when the hub
  // had already forgotten it (after a reset).
  remove(conn: Connection): "unknown" | "anonymous" | "last" | "more" {
    if (!this.connections.delete(conn.id)) return "unknown";
    if (conn.userId === null) return "anonymous";
    const set = this.byUser.get(conn.userId);
    set?.delete(conn);
    if (set && set.size > 0) return "more";
    this.byUser.delete(conn.userId);
    return "last";
  }

  // Forgets every socket at once and hands them back, so they can be closed without their
  // close events touching the state that replaces the old one.
  forgetAll(): Connection[] {
    const all = this.all();
    this.connections.clear();
    this.byUser.clear();
    return all;
  }

  knows(conn: Connection): boolean {
    return this.connections.get(conn.id) === conn;
  }

  socketsOf(userId: number): Connection[] {
    return [...(this.byUser.get(userId) ?? [])];
  }

  isOnline(userId: number): boolean {
    return (this.byUser.get(userId)?.size ?? 0) > 0;
  }

  all(): Connection[] {
    return [...this.connections.values()];
  }

  // The user's sockets, or every socket when no user is named.
  select(userId: number | undefined): Connection[] {
    return userId === undefined ? this.all() : this.socketsOf(userId);
  }

  info(): ConnectionInfo[] {
    return this.all().map((c) => ({
      socketId: c.id,
      userId: c.userId,
      device: c.device,
      client: c.client,
      remoteAddress: c.remoteAddress,
      openedAtMs: c.openedAtMs,
    }));
  }

  sendText(conn: Connection, text: string): boolean {
    if (conn.ws.readyState !== WebSocket.OPEN) return false;
    const entry = this.record(conn, "toClient", text);
    if (this.takeCutOff(conn, entry.type)) {
      // Once the frame has been handed to the network, so that it arrives before the loss.
      conn.ws.send(text, () => conn.ws.terminate());
    } else {
      conn.ws.send(text);
    }
    this.announce(entry);
    return true;
  }

  // The user's sockets are cut off without a close frame right after each of the next `times`
  // frames of the type has gone out to them.
  cutOffAfter(userId: number, type: string, times: number): void {
    this.cutOffs.push({ userId, type, times });
  }

  clearCutOffs(): void {
    this.cutOffs = [];
  }

  private takeCutOff(conn: Connection, type: string | null): boolean {
    const rule = this.cutOffs.find((r) => r.userId === conn.userId && r.type === type);
    if (!rule) return false;
    rule.times -= 1;
    if (rule.times <= 0) this.cutOffs = this.cutOffs.filter((r) => r !== rule);
    return true;
  }

  send(conn: Connection, type: string, data: Record<string, unknown>): boolean {
    return this.sendText(conn, JSON.stringify({ type, data }));
  }

  sendToUser(userId: number, type: string, data: Record<string, unknown>): number {
    let sent = 0;
    for (const conn of this.socketsOf(userId)) if (this.send(conn, type, data)) sent++;
    return sent;
  }

  // Logs a frame. Received frames are announced to listeners only after they were handled, so
  // that whoever waits for one sees its effects.
  record(conn: Connection, dir: FrameLogEntry["dir"], text: string): FrameLogEntry {
    const type = asObject(parseJson(text))?.type;
    const entry: FrameLogEntry = {
      seq: this.nextLogSeq++,
      socketId: conn.id,
      userId: conn.userId,
      dir,
      text,
      type: typeof type === "string" ? type : null,
      atMs: Date.now(),
    };
    this.frameLog.push(entry);
    if (this.frameLog.length > FRAME_LOG_LIMIT) this.frameLog.splice(0, this.frameLog.length / 2);
    return entry;
  }

  announce(entry: FrameLogEntry): void {
    for (const listener of [...this.listeners]) listener(entry);
  }

  listen(listener: FrameListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  lastFrameSeq(): number {
    return this.nextLogSeq - 1;
  }

  frames(): readonly FrameLogEntry[] {
    return this.frameLog;
  }

  clearFrames(): void {
    this.frameLog = [];
    this.upgradeLog = [];
  }

  // Logs an upgrade request on arrival; the caller sets `accepted` once it is decided.
  recordUpgrade(): UpgradeAttempt {
    const attempt: UpgradeAttempt = { atMs: Date.now(), accepted: false };
    this.upgradeLog.push(attempt);
    if (this.upgradeLog.length > FRAME_LOG_LIMIT) this.upgradeLog.splice(0, FRAME_LOG_LIMIT / 2);
    return attempt;
  }

  upgrades(): readonly UpgradeAttempt[] {
    return this.upgradeLog;
  }
}
