// A second origin on another loopback port, standing for a server that a redirect points to. It
// answers every request as a willing accomplice would (CORS open to any page; a picture to a GET,
// as a storage origin serves the service's files; a session token to anything else) and records
// what it received.
import { createServer, type IncomingMessage } from "node:http";

import { encodeBlankPng } from "../../service/png";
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
  // What a GET gets from now on, until `forget`: by default 200 with OTHER_ORIGIN_PICTURE.
  answerGets(status: number, body: string): void;
  forget(): void;
  stop(): Promise<void>;
}

// The picture a GET gets: 5 × 4 pixels, a size no picture of the stand-in service has.
export const OTHER_ORIGIN_PICTURE = { width: 5, height: 4, bytes: encodeBlankPng(5, 4) };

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
  let getAnswer: { status: number; body: string } | undefined;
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
      if (req.method === "GET" && getAnswer) {
        res.writeHead(getAnswer.status, { ...cors, "Content-Type": "text/plain" });
        res.end(getAnswer.body);
      } else if (req.method === "GET") {
        res.writeHead(200, { ...cors, "Content-Type": "image/png" });
        res.end(OTHER_ORIGIN_PICTURE.bytes);
      } else {
        res.writeHead(200, { ...cors, "Content-Type": "application/json" });
        res.end(JSON.stringify({ token: FORGED_TOKEN }));
      }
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
    answerGets: (status, body) => {
      getAnswer = { status, body };
    },
    forget: () => {
      received.length = 0;
      getAnswer = undefined;
    },
    stop: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
