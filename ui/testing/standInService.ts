// The stand-in service in this process on a free port, with the request log, for view tests of
// the main window and the buddy list. The main window's socket is pointed at it too.
import { WebSocket as NodeWebSocket } from "ws";

import { setSocketSetupForTests } from "../service";
import { setHttpBaseForTests } from "../service/config";
import { type RunningService, startService } from "../../tests/service";

export interface TestService {
  service: RunningService;
  // "METHOD /path -> status", in the order the replies went out.
  requests(): string[];
  // Back to the demo data, with an empty request log.
  reset(): void;
  // Signs in as the user through the stored token, as the sign-in screen leaves it.
  signIn(userId: number): void;
  stop(): Promise<void>;
}

export async function startTestService(): Promise<TestService> {
  const lines: string[] = [];
  const service = await startService({
    port: 0,
    verbose: true,
    log: (line) => {
      if (/ -> \d{3}$/.test(line)) lines.push(line.replace(/\?.*(?= -> )/, ""));
    },
  });
  setHttpBaseForTests(service.url);
  // jsdom's own WebSocket cannot run inside the test environment; the Node one speaks the same.
  setSocketSetupForTests({
    url: service.wsUrl,
    open: (url) => new NodeWebSocket(url) as unknown as WebSocket,
  });
  return {
    service,
    requests: () => [...lines],
    reset() {
      service.control.reset();
      lines.length = 0;
    },
    signIn(userId) {
      localStorage.setItem("im_token", service.control.issueToken(userId));
    },
    async stop() {
      setHttpBaseForTests(undefined);
      setSocketSetupForTests(undefined);
      await service.stop();
    },
  };
}
