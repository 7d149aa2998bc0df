import { existsSync, mkdirSync, readFileSync, readlinkSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";

import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { type Client, type ClientHome, makeHome, startClient } from "../harness/client";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { processTree } from "../harness/memory";
import { waitFor } from "../harness/wait";
import { signInWithToken } from "./support";

// The pages' process runs in the web engine's sandbox: in a mount namespace of its own under
// bubblewrap, where a file in the user's home that the pages never need is not there at all. The
// program works as before: signed in from local storage, served its pages and driven by
// WebDriver, as every test of it is.
const ALICE = 1;

const nameOf = (pid: number) => {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
  } catch {
    return "";
  }
};

describe("the web process's sandbox", () => {
  const running = sharedServiceAndDisplay();
  let client: Client;
  let home: ClientHome;
  let secret: string;
  let others: string[];

  beforeAll(async () => {
    home = makeHome("sandboxed-alice");
    secret = join(home.root, "private-notes.txt");
    writeFileSync(secret, "the pages never need this\n");
    others = [join(home.configHome, "private.conf"), join(home.dataHome, "im.nuvik", "private")];
    for (const file of others) {
      mkdirSync(dirname(file), { recursive: true });
      writeFileSync(file, "neither this\n");
    }
    client = await startClient({ display: running.display, home });
    await client.browser.$("main[data-view]").waitForExist();
    await signInWithToken(client, running.service, ALICE);
    await client.browser.$("button*=Bob Brown").waitForExist();
  });

  afterAll(async () => {
    await client?.stop();
  });

  it("runs confined, and a file in the user's home is out of its reach", async () => {
    const web = await waitFor("the web process", () =>
      processTree(client.pid).find((pid) => nameOf(pid).startsWith("WebKitWebProces")),
    );
    expect(processTree(client.pid).some((pid) => nameOf(pid) === "bwrap")).toBe(true);
    // A mount namespace of its own, whose root shows the system but not the home's file.
    expect(readlinkSync(`/proc/${web}/ns/mnt`)).not.toBe(readlinkSync("/proc/self/ns/mnt"));
    expect(existsSync(`/proc/${web}/root/usr/lib`)).toBe(true);
    expect(existsSync(secret)).toBe(true);
    expect(existsSync(`/proc/${web}/root${secret}`)).toBe(false);
    // Nor the files of the configuration and data folders.
    for (const file of others) {
      expect(existsSync(file)).toBe(true);
      expect(existsSync(`/proc/${web}/root${file}`)).toBe(false);
    }
  });

  it("keeps the session in local storage across a reload", async () => {
    await client.browser.url("nuvik://localhost/");
    await client.browser.$("button*=Bob Brown").waitForExist();
    expect(await client.browser.execute(() => localStorage.getItem("im_token"))).not.toBeNull();
  });
});
