// One listener of the event bridge: the event's name and what the main window does with it.
import type { MainWindowHub } from "../../hubCore";

import type { Sender } from "./scope";
import {
  type AnyObject,
  type HeardPayload,
  receiverTable,
  type WindowEventName,
} from "../../contract";

// `sender` is the label of the window that sent the event, as the host stamped it.
export type BridgeHandler = (
  hub: MainWindowHub,
  payload: AnyObject,
  sender: Sender,
) => void | Promise<void>;

export type BridgeListener = readonly [event: WindowEventName, handle: BridgeHandler];

// Each listener reads the payload of its own event.
export const bridgeListeners = receiverTable<
  {
    [Event in WindowEventName]: (
      hub: MainWindowHub,
      payload: HeardPayload<Event>,
      sender: Sender,
    ) => void | Promise<void>;
  },
  BridgeHandler
>();

export const ignoreFailure = (): void => undefined;
