export type RootViewName = "StartGroupChatWindow" | "GroupChatWindow" | "ChatWindow" | "MainRoot";

// Tried in this order; the first prefix the path begins with wins.
const ROUTES: ReadonlyArray<readonly [prefix: string, view: RootViewName]> = [
  ["/start-group-chat", "StartGroupChatWindow"],
  ["/group-chat", "GroupChatWindow"],
  ["/chat", "ChatWindow"],
];

export function pickRootView(path: string): RootViewName {
  return ROUTES.find(([prefix]) => path.startsWith(prefix))?.[1] ?? "MainRoot";
}
