// Stand-in until the window's view is built.
export function ChatWindow() {
  return <main data-view="ChatWindow">ChatWindow</main>;
}
