// Test helpers of this folder: the stand-in service on a free port with its request log (the
// memory local storage and the recording platform are in ui/testing).
import { startService, type RunningService } from "../../tests/service";
import { setHttpBaseForTests } from "./config";

export interface TestService {
  service: RunningService;
  // "METHOD /path?query -> status", one line per request the service answered.
  readonly requests: string[];
  stop(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const lines: string[] = [];
  const service = await startService({ port: 0, verbose: true, log: (line) => lines.push(line) });
  setHttpBaseForTests(service.url);
  return {
    service,
    get requests() {
      return lines.filter((line) => / -> \d{3}$/.test(line));
    },
    async stop() {
      setHttpBaseForTests(undefined);
      await service.stop();
    },
  };
}
