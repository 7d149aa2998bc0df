// Before too many failed connections in a row sign the user out, one request with the token asks
// whether the service is there. A service that is away (unreachable, out of time, a 5xx answer:
// a network blip, a restart) is waited for on the reconnect delays; a refused token goes to the
// re-authentication, as every 401 does; the profile earns the connection one more attempt; any
// other answer (a 403 of a suspended account, a 404, an unreadable reply) signs the user out.
import { getMe, serviceFailureOf } from "../service";

export type ServiceCheck = "profile" | "refused" | "token refused" | "away";

export async function checkService(): Promise<ServiceCheck> {
  try {
    await getMe();
    return "profile";
  } catch (err) {
    const failure = serviceFailureOf(err);
    if (failure === "unreachable") return "away";
    return failure === "answered" ? "refused" : failure;
  }
}
