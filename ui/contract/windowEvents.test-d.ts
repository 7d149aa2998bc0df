// The window events' types: what compiles and what does not. tsc checks this file with the rest
// (make lint), and `vitest --typecheck` runs it; nothing here is executed.
import { describe, expectTypeOf, test } from "vitest";

import { emitHeardByMainWindow, emitToAllWindows, emitToMainWindow, emitToWindow } from "./emit";
import {
  ACTIVITY_CLEAR_EVENT,
  CHAT_ERROR_EVENT,
  CHAT_RECV_EVENT,
  CHAT_SEND_EVENT,
  LANGUAGE_CHANGED_EVENT,
} from "./events";
import { type HeardPayload, receiverTable, type WindowEventName } from "./windowEvents";

const sent = { toUserId: 2, body: "hi", clientMsgId: "c-1", attachments: [] };

describe("emitting", () => {
  test("an event of the map with its payload compiles", () => {
    void emitToMainWindow(CHAT_SEND_EVENT, sent);
    void emitHeardByMainWindow(ACTIVITY_CLEAR_EVENT, null);
    void emitToAllWindows(LANGUAGE_CHANGED_EVENT, { lang: "da", ts: 1 });
    void emitToWindow("chat-2", CHAT_ERROR_EVENT, { message: "down" });
  });

  test("a name that is no window event does not compile", () => {
    // @ts-expect-error "chat:sent" is no window event
    void emitToMainWindow("chat:sent", sent);
    const anyName: string = CHAT_RECV_EVENT;
    // @ts-expect-error nor is a text that could be anything
    void emitToWindow("chat-2", anyName, {});
  });

  test("a renamed, missing or mistyped field does not compile", () => {
    const renamed = { toUserId: 2, text: "hi", clientMsgId: "c-1", attachments: [] };
    // @ts-expect-error `body` renamed to `text` on the sending side
    void emitToMainWindow(CHAT_SEND_EVENT, renamed);
    // @ts-expect-error the payload of "chat:send" lacks `clientMsgId`
    void emitToMainWindow(CHAT_SEND_EVENT, { toUserId: 2, body: "hi", attachments: [] });
    // @ts-expect-error `toUserId` is a number
    void emitToMainWindow(CHAT_SEND_EVENT, { ...sent, toUserId: "2" });
    // @ts-expect-error another event's payload
    void emitToWindow("chat-2", CHAT_ERROR_EVENT, { lang: "da", ts: 1 });
  });
});

describe("receiving", () => {
  test("a receiver reads the fields its event carries, each of unknown type", () => {
    const heard: HeardPayload<"chat:recv"> = { body: 5 };
    expectTypeOf(heard.body).toEqualTypeOf<unknown>();
    expectTypeOf(heard.attachments).toEqualTypeOf<unknown>();
    // @ts-expect-error "chat:recv" has no field `text`
    void heard.text;
  });

  test("a table's handle reads the payload of its own event", () => {
    const table = receiverTable<
      { [Event in WindowEventName]: (payload: HeardPayload<Event>) => void },
      (payload: Record<string, unknown>) => void
    >();
    table([
      [CHAT_ERROR_EVENT, (payload) => expectTypeOf(payload.message).toEqualTypeOf<unknown>()],
      // @ts-expect-error "chat:error" has no field `body`
      [CHAT_ERROR_EVENT, (payload) => payload.body],
    ]);
  });
});
