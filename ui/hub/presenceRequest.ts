// Everybody's presence is asked for with the request that the shared library's entry hands out
// (the very function the service folder has); loading the entry is part of the request.
import { importSharedEntryLazily } from "../foundation";
import { getAllPresence } from "../service";

export type PresenceRequest = () => Promise<unknown>;

export async function presenceRequest(): Promise<PresenceRequest> {
  const shared: object = await importSharedEntryLazily();
  const found: unknown = (shared as { getAllPresence?: unknown }).getAllPresence;
  return typeof found === "function" ? (found as PresenceRequest) : getAllPresence;
}
