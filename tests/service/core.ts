import type { Store } from "./store";
import type { TokenIssuer } from "./tokens";
import type { Hub } from "./ws/hub";

// What every part of the service works on: the data, the sockets, the token issuer and the log.
export interface ServiceCore {
  store: Store;
  hub: Hub;
  tokens: TokenIssuer;
  tokenTtlSeconds: number;
  // Base64url of the uncompressed P-256 public key that push subscriptions are made with.
  vapidPublicKey: string;
  log(line: string): void;
  // Lines written only in verbose mode.
  debug(line: string): void;
}

export function nowSeconds(): number {
  return Math.floor(Date.now() / 1000);
}
