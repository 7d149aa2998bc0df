// User ids that may reach a path, and the own id read from the session token.
import { readTokenClaims } from "../service";

export { isUserId } from "../contract";

// The token's "sub" claim, when it is a number greater than 0.
export function tokenSubject(token: string | null | undefined): number | undefined {
  return readTokenClaims(token)?.sub;
}
