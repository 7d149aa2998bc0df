// One listener of the event bridge: the event's name and what the main window does with it.
import type { MainWindowHub } from "../../hubCore";

import type { Sender } from "./scope";
import { type AnyObject } from "../../contract";

// `sender` is the label of the window that sent the event, as the host stamped it.
export type BridgeHandler = (
  hub: MainWindowHub,
  payload: AnyObject,
  sender: Sender,
) => void | Promise<void>;

export type BridgeListener = readonly [event: string, handle: BridgeHandler];

export const ignoreFailure = (): void => undefined;
