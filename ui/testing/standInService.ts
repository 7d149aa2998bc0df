// The stand-in service in this process on a free port, with the log of the requests it answered;
// the page's requests go to it. For view tests and for test files that run in Node.
import { WebSocket as NodeWebSocket } from "ws";

import { setHttpBaseForTests } from "../service/config";
import { type RunningService, startService } from "../../tests/service";

// Where the main window's socket connects, and what opens it.
export interface TestSocketSetup {
  url: string;
  open(url: string): WebSocket;
}

export interface TestServiceOptions {
  // The request log keeps each request's query; without, a line ends its path at the "?".
  keepQueries?: boolean;
  // Points the main window's socket at the service while it runs. The main window's tests pass
  // its setter, since this folder does not import the main window.
  pointSocket?: (setup: TestSocketSetup | undefined) => void;
}

export interface TestService {
  service: RunningService;
  // "METHOD /path -> status" (with "?query" when kept), in the order the replies went out.
  requests(): string[];
  // Back to the demo data, with an empty request log.
  reset(): void;
  // Signs in as the user through the stored token, as the sign-in screen leaves it.
  signIn(userId: number): void;
  stop(): Promise<void>;
}

const ANSWERED = / -> \d{3}$/;
const QUERY = /\?.*(?= -> )/;

export async function startTestService(options: TestServiceOptions = {}): Promise<TestService> {
  const { keepQueries = false, pointSocket } = options;
  const lines: string[] = [];
  const service = await startService({
    port: 0,
    verbose: true,
    log: (line) => {
      if (ANSWERED.test(line)) lines.push(keepQueries ? line : line.replace(QUERY, ""));
    },
  });
  setHttpBaseForTests(service.url);
  // jsdom's own WebSocket cannot run inside the test environment; the Node one speaks the same.
  pointSocket?.({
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
      pointSocket?.(undefined);
      await service.stop();
    },
  };
}
