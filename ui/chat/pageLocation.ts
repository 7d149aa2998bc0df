// Leaving the chat page for another one of this window, without a new history entry.
export const pageLocation = {
  replace(path: string): void {
    window.location.replace(path);
  },
};
