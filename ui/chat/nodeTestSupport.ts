// For test files that run in Node (its own fetch, FormData and File, which the service's uploads
// need): the stand-in service on a free port, signed in through its login; and small pictures.
import { setHttpBaseForTests } from "../service/config";
import { type RunningService, startService } from "../../tests/service";
import { encodeBlankPng } from "../../tests/service/png";

export interface StandIn {
  service: RunningService;
  // Signs in and stores the token, as the sign-in screen does.
  signIn(email: string): Promise<string>;
  stop(): Promise<void>;
}

export async function startStandIn(): Promise<StandIn> {
  const service = await startService({ port: 0, log: () => undefined });
  setHttpBaseForTests(service.url);
  return {
    service,
    async signIn(email) {
      const reply = await fetch(`${service.url}/auth/login`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email, password: "password" }),
      });
      const { token } = (await reply.json()) as { token: string };
      localStorage.setItem("im_token", token);
      return token;
    },
    async stop() {
      setHttpBaseForTests(undefined);
      await service.stop();
    },
  };
}

// A small valid PNG, one for each seed.
export function pngBytes(seed: number): Uint8Array<ArrayBuffer> {
  return new Uint8Array(encodeBlankPng(seed + 1, 1));
}
