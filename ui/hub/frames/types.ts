// What a frame handler is: it reads its fields first and returns the reason when it ignores the
// frame. A field of the wrong type throws before anything has changed.
import type { MainWindowHub } from "../hubTypes";
import type { AnyObject } from "../payload";

export type FrameHandler = (hub: MainWindowHub, data: AnyObject) => string | undefined;
