// The listeners for the other windows' events. Placeholder until the event bridge lands: it
// listens to nothing.
import type { MainWindowHub } from "./hubTypes";

// Installs the listeners; the result removes them, also those whose registration is still running.
export function installEventBridge(hub: MainWindowHub): () => void {
  void hub;
  return () => undefined;
}
