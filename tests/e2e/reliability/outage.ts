// The service away for a while, as a restart or a lost network makes it, with three clients
// signed in: the stand-in stops listening (its sockets cut off) and starts again with its state
// kept. Afterwards every client must be signed in, connected and receiving messages again without
// anybody typing anything. `make test` runs short outages; bench/soak runs one of 5 minutes.
import { type Client, makeHome, startClient } from "../harness/client";
import type { Display } from "../harness/display";
import type { StandIn } from "../harness/service";
import { sleep, WAIT_MS, waitFor } from "../harness/wait";
import { signInWithToken } from "./support";

const USERS = [
  { userId: 1, name: "Alice Adams" },
  { userId: 2, name: "Bob Brown" },
  { userId: 3, name: "Carol Clark" },
] as const;
// How often the clients' windows are looked at during the outage.
const SAMPLE_MS = 1_000;

export interface OutageOptions {
  display: Display;
  service: StandIn;
  outageMs: number;
  log?: (line: string) => void;
}

export interface ClientOutcome {
  userId: number;
  // The sign-in screen was seen at some point during the outage or after it.
  signedOut: boolean;
  // The banner's texts seen during the outage, each once.
  bannersDuringOutage: string[];
  // From the restart to the client's realtime connection, when it came back.
  reconnectMs: number | undefined;
  view: string | null;
  hasToken: boolean;
  bannerAfter: string[];
  // A message sent after the restart: acknowledged, and its notice shown.
  messageAcknowledged: boolean;
  noticeShown: boolean;
}

export interface OutageFigures {
  outageMs: number;
  clients: ClientOutcome[];
  durationMs: number;
}

interface Look {
  view: string | null;
  alerts: string[];
  notice: string;
  hasToken: boolean;
}

const look = (client: Client): Promise<Look> =>
  client.browser.execute(() => ({
    view: document.querySelector("main[data-view]")?.getAttribute("data-view") ?? null,
    alerts: [...document.querySelectorAll('[role="alert"]')].map((el) => el.textContent ?? ""),
    notice: document.querySelector('[role="status"]')?.textContent ?? "",
    hasToken: localStorage.getItem("im_token") !== null,
  }));

export async function runOutage(options: OutageOptions): Promise<OutageFigures> {
  const { display, service, outageMs, log = () => undefined } = options;
  const { control } = service;
  const began = Date.now();
  const clients: Client[] = [];
  const outcomes = USERS.map(({ userId }): ClientOutcome => ({
    userId,
    signedOut: false,
    bannersDuringOutage: [],
    reconnectMs: undefined,
    view: null,
    hasToken: false,
    bannerAfter: [],
    messageAcknowledged: false,
    noticeShown: false,
  }));
  try {
    for (const { userId } of USERS) {
      const client = await startClient({ display, home: makeHome(`outage-${userId}`) });
      clients.push(client);
      await signInWithToken(client, service, userId);
      await client.browser.$("[data-buddy-row]").waitForExist();
    }
    log(`three clients signed in and connected`);

    await control.stopListening({ mode: "drop" });
    const stoppedAt = Date.now();
    log(`service stopped for ${outageMs} ms`);
    try {
      while (Date.now() - stoppedAt < outageMs) {
        for (const [index, client] of clients.entries()) {
          const seen = await look(client);
          const outcome = outcomes[index];
          if (!outcome) continue;
          if (seen.view === "LoginScreen") outcome.signedOut = true;
          for (const alert of seen.alerts) {
            if (!outcome.bannersDuringOutage.includes(alert))
              outcome.bannersDuringOutage.push(alert);
          }
        }
        await sleep(Math.min(SAMPLE_MS, Math.max(0, outageMs - (Date.now() - stoppedAt))));
      }
    } finally {
      await control.startListening();
    }
    const restartedAt = Date.now();
    log(`service listening again after ${restartedAt - stoppedAt} ms`);

    // Each client's connection, as long as the longest delay and some more allow.
    await Promise.all(
      outcomes.map(async (outcome) => {
        try {
          await waitFor(
            `user ${outcome.userId}'s connection`,
            () => (control.sockets({ userId: outcome.userId }).length > 0 ? true : undefined),
            WAIT_MS,
            20,
          );
          outcome.reconnectMs = Date.now() - restartedAt;
        } catch {
          // not back: reconnectMs stays undefined
        }
      }),
    );

    for (const [index, client] of clients.entries()) {
      const outcome = outcomes[index];
      if (!outcome) continue;
      // The banner goes once the connection is open again.
      const seen = await waitFor("the banner to go", async () => {
        const now = await look(client);
        return now.alerts.length === 0 ? now : undefined;
      }).catch(() => look(client));
      outcome.view = seen.view;
      outcome.hasToken = seen.hasToken;
      outcome.bannerAfter = seen.alerts;
      if (seen.view === "LoginScreen") outcome.signedOut = true;

      // A message from the next user arrives without anybody doing anything.
      const sender = USERS[(index + 1) % USERS.length];
      if (!sender) continue;
      const { msgId } = control.sendMessage({
        fromUserId: sender.userId,
        toUserId: outcome.userId,
        body: `after the outage, to ${outcome.userId}`,
      });
      const notice = await waitFor(
        `the notice for user ${outcome.userId}`,
        async () => {
          const text = (await look(client)).notice;
          return text.startsWith("New message from") ? text : undefined;
        },
        WAIT_MS,
        20,
      ).catch(() => "");
      outcome.noticeShown = notice === `New message from ${sender.name}`;
      outcome.messageAcknowledged = await waitFor(
        `the acknowledgement of user ${outcome.userId}`,
        () =>
          control.acks({ userId: outcome.userId }).some((ack) => ack.msgId === msgId)
            ? true
            : undefined,
      ).catch(() => false);
      log(`user ${outcome.userId}: ${JSON.stringify(outcome)}`);
    }
    return { outageMs, clients: outcomes, durationMs: Date.now() - began };
  } finally {
    for (const client of clients) await client.stop();
  }
}
