import type { IncomingMessage } from "node:http";
import { ServiceError } from "../errors";
import { asObject, parseJson, type JsonObject } from "../readers";

export const JSON_LIMIT = 1024 * 1024;

// Reads the whole body; more than `limit` bytes is refused with 413.
export function readBody(req: IncomingMessage, limit: number): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    let refused = false;
    req.on("data", (chunk: Buffer) => {
      if (refused) return;
      size += chunk.length;
      if (size > limit) {
        refused = true;
        reject(new ServiceError(413, "request body too large"));
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => {
      if (!refused) resolve(Buffer.concat(chunks));
    });
    req.on("error", (error) => {
      if (!refused) reject(error);
    });
  });
}

export async function readJsonObject(req: IncomingMessage): Promise<JsonObject> {
  const raw = await readBody(req, JSON_LIMIT);
  const value = parseJson(raw.toString("utf8"));
  if (value === undefined) throw new ServiceError(400, "invalid JSON body");
  const obj = asObject(value);
  if (!obj) throw new ServiceError(400, "expected a JSON object");
  return obj;
}
