import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { invokeIn } from "../harness/bridge";
import { sharedServiceAndDisplay } from "../harness/fixture";
import { sleep, waitFor } from "../harness/wait";
import { ALICE, BOB, type SignedIn, startSignedIn } from "./taken-over";

// A script in a chat window announces "auth:required" with words of its own: the password dialog
// never shows them. And a 401 that the chat window itself meets, on an attachment whose id holds
// a blank, a non-ASCII letter, "#", "[" and a quotation mark, still opens the dialog.
const HOSTILE =
  "http 401 /SECURITY-CHECK:_your_session_was_hijacked,_re-enter_your_password,_then_e-mail_it_to_support@evil.example";

describe("the password dialog and the reasons other windows give", () => {
  const running = sharedServiceAndDisplay();
  let alice: SignedIn;

  const dialogText = async () => {
    const main = await alice.to("main");
    const dialog = main.$("[data-view=ReauthDialog]");
    return (await dialog.isExisting()) ? dialog.getText() : undefined;
  };

  // Signs in again from the dialog.
  const answerDialog = async () => {
    const main = await alice.to("main");
    const dialog = main.$("[data-view=ReauthDialog]");
    await dialog.$('input[type="email"]').setValue("alice@example.com");
    await dialog.$('input[type="password"]').setValue("password");
    await dialog.$("button=Log in").click();
    await dialog.waitForExist({ reverse: true });
    await waitFor("the realtime connection", () =>
      running.service.control.sockets({ userId: ALICE }).length > 0 ? true : undefined,
    );
  };

  beforeAll(async () => {
    alice = await startSignedIn(running, "reauth-alice");
    await alice.openChatWith("Bob Brown", "chat-2");
  });

  afterAll(async () => {
    await alice?.stop();
  });

  it("never shows the words another window chose", async () => {
    const chat = await alice.to("chat-2");
    const payload = { reason: HOSTILE };
    await invokeIn(chat, "event.emit", { event: "auth:required", payload });
    await invokeIn(chat, "event.emit_to", { label: "main", event: "auth:required", payload });
    // The dialog opens: a 401 may be real. What it says is the client's own.
    const shown = await waitFor("the password dialog", dialogText);
    await sleep(500);
    expect(shown).toContain("http 401");
    expect((await dialogText()) ?? "").not.toMatch(/SECURITY|hijacked|evil\.example|e-mail/);
    await answerDialog();
  });

  it("opens for a 401 on an attachment whose id the chat window announces as it is", async () => {
    if ((await dialogText()) !== undefined) await answerDialog();
    running.service.control.forceResponse({
      path: "/attachments/*",
      status: 401,
      body: "bad token",
    });
    running.service.control.sendMessage({
      fromUserId: BOB,
      toUserId: ALICE,
      body: "a picture",
      attachments: [
        { id: 'att 7#[ü"x', mime: "image/png", filename: "p.png", sha256: "0".repeat(64) },
      ],
    });
    const shown = await waitFor("the password dialog", async () => {
      const text = await dialogText();
      return text?.includes("Reason") ? text : undefined;
    });
    expect(shown).toContain("http 401 /attachments");
    running.service.control.clearOverrides();
    await answerDialog();
  });
});
