// The listener for "auth:required". Placeholder until the re-authentication dialog lands: a
// refused token is not acted on yet.
import type { MainWindowHub } from "./hubTypes";

export function useAuthRequiredListener(hub: MainWindowHub): void {
  void hub;
}
