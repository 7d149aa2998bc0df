// Stand-in until the window's view is built.
export function StartGroupChatWindow() {
  return <main data-view="StartGroupChatWindow">StartGroupChatWindow</main>;
}
