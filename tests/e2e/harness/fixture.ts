// The stand-in service and a display for every test of a file: started before the first test,
// stopped after the last with every process the tests left running.
import { afterAll, beforeAll } from "vitest";

import { type Display, startDisplay } from "./display";
import { stopAll } from "./processes";
import { type StandIn, startStandIn } from "./service";

export interface ServiceAndDisplay {
  readonly service: StandIn;
  readonly display: Display;
}

export function sharedServiceAndDisplay(): ServiceAndDisplay {
  let service: StandIn | undefined;
  let display: Display | undefined;
  beforeAll(async () => {
    service = await startStandIn({ waitForPortMs: 600_000 });
    display = await startDisplay();
  });
  afterAll(async () => {
    await display?.stop();
    await service?.stop();
    await stopAll();
  });
  const started = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`the ${what} has not started`);
    return value;
  };
  return {
    get service() {
      return started(service, "stand-in service");
    },
    get display() {
      return started(display, "display");
    },
  };
}
