import { describe, expect, it } from "vitest";

import { pickRootView } from "./routing";

const pathOf = (address: string) => new URL(address, "nuvik://localhost/").pathname;

describe("pickRootView", () => {
  it.each([
    ["/", "MainRoot"],
    ["/index.html", "MainRoot"],
    ["", "MainRoot"],
    ["/Chat", "MainRoot"],
    ["/buddies/chat", "MainRoot"],
    ["/chat", "ChatWindow"],
    [pathOf("/chat?x=1"), "ChatWindow"],
    ["/chat.html", "ChatWindow"],
    ["/chatroom", "ChatWindow"],
    ["/group-chat", "GroupChatWindow"],
    [pathOf("/group-chat?session=s1#end"), "GroupChatWindow"],
    ["/group-chats", "GroupChatWindow"],
    ["/start-group-chat", "StartGroupChatWindow"],
    ["/start-group-chat/", "StartGroupChatWindow"],
  ])("%j shows %s", (path, view) => {
    expect(pickRootView(path)).toBe(view);
  });
});
