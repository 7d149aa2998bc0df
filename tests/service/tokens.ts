import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import { asObject, parseJson, toId } from "./readers";

// Session tokens: header.claims.signature, each part base64url, signed with HMAC-SHA256
// under a secret that lives only as long as this instance.

export type TokenCheck =
  | { ok: true; userId: number; exp: number }
  | { ok: false; reason: "missing token" | "bad token" | "token expired" };

export interface TokenIssuer {
  issue(userId: number, ttlSeconds: number, nowSeconds: number): string;
  verify(token: string, nowSeconds: number): TokenCheck;
}

const HEADER = Buffer.from(JSON.stringify({ alg: "HS256", typ: "JWT" })).toString("base64url");

export function createTokenIssuer(secret: Buffer = randomBytes(32)): TokenIssuer {
  const sign = (input: string): Buffer => createHmac("sha256", secret).update(input).digest();

  return {
    issue(userId, ttlSeconds, nowSeconds) {
      const claims = {
        sub: userId,
        iat: nowSeconds,
        exp: nowSeconds + ttlSeconds,
        jti: randomBytes(8).toString("hex"),
      };
      const body = `${HEADER}.${Buffer.from(JSON.stringify(claims)).toString("base64url")}`;
      return `${body}.${sign(body).toString("base64url")}`;
    },

    verify(token, nowSeconds) {
      if (token === "") return { ok: false, reason: "missing token" };
      const parts = token.split(".");
      if (parts.length !== 3) return { ok: false, reason: "bad token" };
      const [header, payload, signature] = parts as [string, string, string];
      const expected = sign(`${header}.${payload}`);
      const given = Buffer.from(signature, "base64url");
      if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
        return { ok: false, reason: "bad token" };
      }
      const claims = asObject(parseJson(Buffer.from(payload, "base64url").toString("utf8")));
      const userId = claims ? toId(claims.sub) : undefined;
      const exp = claims?.exp;
      if (userId === undefined || typeof exp !== "number")
        return { ok: false, reason: "bad token" };
      if (exp <= nowSeconds) return { ok: false, reason: "token expired" };
      return { ok: true, userId, exp };
    },
  };
}

// Reads the bearer token of an Authorization header; "" when there is none.
export function bearerToken(header: string | undefined): string {
  if (!header) return "";
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
  return match?.[1] ?? "";
}
