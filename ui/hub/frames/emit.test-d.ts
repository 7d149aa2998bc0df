// What a forward takes, at compile time (tsc checks it with the rest; nothing here runs).
import { test } from "vitest";

import { forward } from "./emit";
import { TYPING_UPDATE_EVENT } from "../../contract";

test("a forward takes a window event with its payload, and nothing else", () => {
  forward("chat-2", TYPING_UPDATE_EVENT, { fromUserId: 2, isTyping: true });
  // @ts-expect-error "typing:updated" is no window event
  forward("chat-2", "typing:updated", { fromUserId: 2, isTyping: true });
  // @ts-expect-error `isTyping` renamed
  forward("chat-2", TYPING_UPDATE_EVENT, { fromUserId: 2, typing: true });
});
