import { WebSocketServer } from "ws";
import { createControl, type Control } from "./control/api";
import { handleControl } from "./control/http";
import { Overrides } from "./control/overrides";
import type { ServiceCore } from "./core";
import { APP_ORIGIN } from "./http/cors";
import { serviceRoutes } from "./http/routes";
import type { FrontDoor } from "./http/server";
import { Listener, startControlListener } from "./listener";
import { Store } from "./store";
import { createTokenIssuer } from "./tokens";
import { newVapidPublicKey } from "./vapid";
import { Hub } from "./ws/hub";

// The local stand-in of the Nuvik service: the HTTPS interface (as plain HTTP), the realtime
// WebSocket on /ws and a control API for tests, all in memory.

export type { Control, ControlUser, FrameFilter, GroupView } from "./control/api";
export type { DelayRuleInput, ResponseRuleInput, Rule } from "./control/overrides";
export type { NewAccount } from "./store";
export type { StopMode } from "./listener";
export type * from "./types";
export { SEED_ACCOUNTS, SEED_INVITES, SEED_PASSWORD } from "./seed";

export const DEFAULT_PORT = 8790;

export interface ServiceOptions {
  // 8790 unless given; 0 picks a free port.
  port?: number;
  host?: string;
  // Load the demo accounts (default true); a reset goes back to the same choice.
  seed?: boolean;
  // Log every request and every ignored frame.
  verbose?: boolean;
  tokenTtlSeconds?: number;
  // A socket that has not said HELLO by then is closed with 1008 "policy"; 0 never.
  helloTimeoutMs?: number;
  // Page origins besides nuvik://localhost that may call the service.
  extraOrigins?: string[];
  // Also serve the control API on this loopback port, which stays up while the service's own
  // port is stopped (0 picks a free port).
  controlPort?: number;
  log?: (line: string) => void;
}

export interface RunningService {
  url: string;
  wsUrl: string;
  port: number;
  // The base address of the extra control port, when one was asked for.
  controlUrl: string | undefined;
  control: Control;
  stop(): Promise<void>;
}

const WS_MAX_PAYLOAD = 1024 * 1024;

function baseUrl(host: string, port: number): string {
  return `http://${host.includes(":") ? `[${host}]` : host}:${port}`;
}

export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const host = options.host ?? "127.0.0.1";
  const log = options.log ?? ((line: string) => console.log(`[stand-in] ${line}`));
  const core: ServiceCore = {
    store: new Store(),
    hub: new Hub(),
    tokens: createTokenIssuer(),
    tokenTtlSeconds: options.tokenTtlSeconds ?? 24 * 60 * 60,
    vapidPublicKey: newVapidPublicKey(),
    log,
    debug: options.verbose ? log : () => undefined,
  };
  const overrides = new Overrides();
  const wss = new WebSocketServer({ noServer: true, maxPayload: WS_MAX_PAYLOAD });
  const door: FrontDoor = {
    core,
    routes: serviceRoutes,
    overrides,
    allowedOrigins: new Set([APP_ORIGIN, ...(options.extraOrigins ?? [])]),
    helloTimeoutMs: options.helloTimeoutMs ?? 30_000,
    wss,
    held: new Set(),
    control: (req, url) => handleControl(control, req, url),
  };
  const listener = new Listener(door, host, options.port ?? DEFAULT_PORT);
  const control = createControl({ core, overrides, listener, seedByDefault: options.seed ?? true });
  control.reset();
  await listener.start();
  const controlListener =
    options.controlPort === undefined
      ? undefined
      : await startControlListener(door, host, options.controlPort);

  return {
    url: baseUrl(host, listener.port),
    wsUrl: `${baseUrl(host, listener.port).replace(/^http/, "ws")}/ws`,
    port: listener.port,
    controlUrl: controlListener ? baseUrl(host, controlListener.port) : undefined,
    control,
    async stop() {
      await listener.stop("drop");
      await controlListener?.stop();
      wss.close();
    },
  };
}
