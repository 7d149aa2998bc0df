import type { IncomingMessage } from "node:http";
import type { ServiceCore } from "../core";
import type { JsonObject } from "../readers";
import type { User } from "../types";
import type { Reply } from "./reply";

// Routes by method and path; ":name" segments capture a URI-decoded value.

export interface RequestContext {
  core: ServiceCore;
  req: IncomingMessage;
  url: URL;
  params: Record<string, string>;
  readJson(): Promise<JsonObject>;
  readBytes(limit: number): Promise<Buffer>;
}

export interface SignedInContext extends RequestContext {
  user: User;
}

export type Route =
  | {
      method: string;
      path: string;
      public: true;
      handle(ctx: RequestContext): Promise<Reply> | Reply;
    }
  | {
      method: string;
      path: string;
      public?: false;
      handle(ctx: SignedInContext): Promise<Reply> | Reply;
    };

export type RouteMatch =
  | { kind: "found"; route: Route; params: Record<string, string> }
  | { kind: "wrong method" }
  | { kind: "none" };

function matchPath(pattern: string, pathname: string): Record<string, string> | undefined {
  const want = pattern.split("/");
  const have = pathname.split("/");
  if (want.length !== have.length) return undefined;
  const params: Record<string, string> = {};
  for (let i = 0; i < want.length; i++) {
    const w = want[i] ?? "";
    const h = have[i] ?? "";
    if (w.startsWith(":")) {
      if (h === "") return undefined;
      try {
        params[w.slice(1)] = decodeURIComponent(h);
      } catch {
        return undefined;
      }
    } else if (w !== h) return undefined;
  }
  return params;
}

export function findRoute(routes: readonly Route[], method: string, pathname: string): RouteMatch {
  let pathKnown = false;
  for (const route of routes) {
    const params = matchPath(route.path, pathname);
    if (!params) continue;
    if (route.method === method) return { kind: "found", route, params };
    pathKnown = true;
  }
  return pathKnown ? { kind: "wrong method" } : { kind: "none" };
}
