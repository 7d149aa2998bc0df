// Whether this window can act as the signed-in user: the token every window reads is there.
import { getToken } from "./token";

export const hasSessionToken = (): boolean => Boolean(getToken());
