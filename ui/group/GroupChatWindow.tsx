// Stand-in until the window's view is built.
export function GroupChatWindow() {
  return <main data-view="GroupChatWindow">GroupChatWindow</main>;
}
