// User ids that may reach a path, and the own id read from the session token.
import { isUserId } from "../contract";
import { readTokenClaims } from "../service";

export { isUserId };

// The token's "sub" claim, when it is a number greater than 0.
export function tokenSubject(token: string | null | undefined): number | undefined {
  return readTokenClaims(token)?.sub;
}

// The token's "sub", else the loaded profile's id, else 0; only positive safe integers count. A
// token that cannot be read counts as none.
export function ownUserId(
  readToken: () => string | null | undefined,
  profileId: () => number,
): number {
  let sub: number | undefined;
  try {
    sub = tokenSubject(readToken());
  } catch {
    sub = undefined;
  }
  if (isUserId(sub)) return sub;
  const own = profileId();
  return isUserId(own) ? own : 0;
}
