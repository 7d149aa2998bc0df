import { generateKeyPairSync } from "node:crypto";

// A VAPID application-server key (RFC 8292): the uncompressed P-256 public key, base64url.
export function newVapidPublicKey(): string {
  const { publicKey } = generateKeyPairSync("ec", { namedCurve: "prime256v1" });
  const jwk = publicKey.export({ format: "jwk" });
  const x = Buffer.from(jwk.x ?? "", "base64url");
  const y = Buffer.from(jwk.y ?? "", "base64url");
  return Buffer.concat([Buffer.from([0x04]), x, y]).toString("base64url");
}
