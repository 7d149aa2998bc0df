import type { ServerResponse } from "node:http";

// What a route answers, written out by the server with the CORS headers.
export type Reply =
  | { kind: "json"; status: number; value: unknown }
  | { kind: "text"; status: number; text: string }
  | { kind: "bytes"; status: number; bytes: Buffer; contentType: string; headers?: Headers }
  | { kind: "empty"; status: number };

export type Headers = Record<string, string>;

export function json(value: unknown, status = 200): Reply {
  return { kind: "json", status, value };
}

export function text(status: number, body: string): Reply {
  return { kind: "text", status, text: body };
}

export function bytes(bytes: Buffer, contentType: string, headers?: Headers): Reply {
  return { kind: "bytes", status: 200, bytes, contentType, ...(headers ? { headers } : {}) };
}

export function empty(status = 204): Reply {
  return { kind: "empty", status };
}

export function writeReply(res: ServerResponse, reply: Reply, headers: Headers): void {
  let body: Buffer;
  const out: Headers = { ...headers };
  switch (reply.kind) {
    case "json":
      body = Buffer.from(JSON.stringify(reply.value));
      out["Content-Type"] = "application/json; charset=utf-8";
      break;
    case "text":
      body = Buffer.from(reply.text);
      out["Content-Type"] = "text/plain; charset=utf-8";
      break;
    case "bytes":
      body = reply.bytes;
      out["Content-Type"] = reply.contentType;
      Object.assign(out, reply.headers);
      break;
    case "empty":
      body = Buffer.alloc(0);
      break;
  }
  if (reply.kind !== "empty") out["Content-Length"] = String(body.length);
  res.writeHead(reply.status, out);
  res.end(body);
}
