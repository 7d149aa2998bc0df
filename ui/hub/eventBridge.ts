// The main window's listeners for the other windows' events, for as long as its view is mounted.
import { currentWindow, type EventRecord, listenEvent } from "../foundation";
import { cachedMessageListeners } from "./bridge/cachedMessages";
import { chatListeners, readListeners } from "./bridge/chatEvents";
import { groupListeners, groupStartListeners } from "./bridge/groupEvents";
import { historyListeners } from "./bridge/historyEvents";
import { linkListeners } from "./bridge/linkEvents";
import type { BridgeListener } from "./bridge/listener";
import { activityListeners, presenceListeners } from "./bridge/presenceEvents";
import type { MainWindowHub } from "../hubCore";
import { collectListenerStops, eventPayload } from "../contract";

// In the order they are registered.
export const BRIDGE_LISTENERS: readonly BridgeListener[] = [
  ...groupStartListeners,
  ...cachedMessageListeners,
  ...historyListeners,
  ...chatListeners,
  ...activityListeners,
  ...linkListeners,
  ...readListeners,
  ...groupListeners,
  ...presenceListeners,
];

// A handler's failure is logged and ends only that event's handling.
function run(hub: MainWindowHub, [event, handle]: BridgeListener, record: EventRecord): void {
  const fail = (error: unknown) => console.error(`[MainWindow] ${event} failed:`, error);
  try {
    Promise.resolve(handle(hub, eventPayload(record), record.sender)).catch(fail);
  } catch (error) {
    fail(error);
  }
}

// Installs the listeners; the result removes them, also those whose registration is still running.
export function installEventBridge(hub: MainWindowHub): () => void {
  const listeners = collectListenerStops();
  const { keep } = listeners;
  // The other windows address their requests to this window; with its own label as target a
  // listener hears those and whatever is sent to all windows.
  const target = currentWindow().label;
  for (const listener of BRIDGE_LISTENERS) {
    listenEvent(listener[0], (record) => run(hub, listener, record), { target }).then(
      keep,
      (error: unknown) => console.error(`[MainWindow] Failed to listen for ${listener[0]}:`, error),
    );
  }
  return () => listeners.stopAll();
}
