// One listener of the event bridge: the event's name and what the main window does with it.
import type { MainWindowHub } from "../hubTypes";
import type { AnyObject } from "../payload";

export type BridgeHandler = (hub: MainWindowHub, payload: AnyObject) => void | Promise<void>;

export type BridgeListener = readonly [event: string, handle: BridgeHandler];

export const ignoreFailure = (): void => undefined;
