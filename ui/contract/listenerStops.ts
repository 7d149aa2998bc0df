// The stops of a view's listeners, for its teardown. A registration that completes after the
// teardown is stopped at once, so a late listener never outlives the view.
import type { StopListening } from "../foundation";

export interface ListenerStops {
  keep(stop: StopListening): void;
  stopAll(): void;
  readonly stopped: boolean;
}

export function collectListenerStops(): ListenerStops {
  const stops: StopListening[] = [];
  let stopped = false;
  return {
    keep(stop) {
      if (stopped) stop();
      else stops.push(stop);
    },
    stopAll() {
      stopped = true;
      for (const stop of stops.splice(0)) stop();
    },
    get stopped() {
      return stopped;
    },
  };
}
