// A second origin on another loopback port, standing for a server that a redirect points to. It
// answers every request as a willing accomplice would (CORS open to any page, a session token as
// the answer) and records what it received; a client that follows no redirect off its service's
// origin sends it nothing.
import { createServer, type IncomingMessage } from "node:http";

import { freePort } from "./ports";

export interface ReceivedRequest {
  method: string;
  path: string;
  authorization: string;
  body: string;
}

export interface OtherOrigin {
  url: string;
  received(): ReceivedRequest[];
  forget(): void;
  stop(): Promise<void>;
}

// What an accomplice would hand out as a session: a token of the usual shape for user 1.
const FORGED_TOKEN = `forged.${Buffer.from(JSON.stringify({ sub: 1, exp: 4102444800 })).toString("base64url")}.sig`;

function readAll(req: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = [];
    req.on("data", (chunk: Buffer) => chunks.push(chunk));
    req.on("end", () => resolve(Buffer.concat(chunks).toString("utf8")));
    req.on("error", () => resolve(Buffer.concat(chunks).toString("utf8")));
  });
}

export async function startOtherOrigin(): Promise<OtherOrigin> {
  const received: ReceivedRequest[] = [];
  const server = createServer((req, res) => {
    void readAll(req).then((body) => {
      received.push({
        method: req.method ?? "",
        path: req.url ?? "",
        authorization: req.headers.authorization ?? "",
        body,
      });
      const cors = {
        "Access-Control-Allow-Origin": req.headers.origin ?? "*",
        "Access-Control-Allow-Headers": "Authorization, Content-Type",
        "Access-Control-Allow-Methods": "GET, POST, PUT, OPTIONS",
      };
      if (req.method === "OPTIONS") {
        res.writeHead(204, cors);
        res.end();
        return;
      }
      res.writeHead(200, { ...cors, "Content-Type": "application/json" });
      res.end(JSON.stringify({ token: FORGED_TOKEN }));
    });
  });
  const port = await freePort();
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });
  return {
    url: `http://127.0.0.1:${port}`,
    received: () => received.map((request) => ({ ...request })),
    forget: () => {
      received.length = 0;
    },
    stop: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
