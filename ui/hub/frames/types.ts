// What a frame handler is: it reads its fields first and returns the reason when it ignores the
// frame. An id that must not reach a window label throws before anything has changed.
import type { MainWindowHub } from "../../hubCore";
import { type AnyObject } from "../../contract";

export type FrameHandler = (hub: MainWindowHub, data: AnyObject) => string | undefined;
