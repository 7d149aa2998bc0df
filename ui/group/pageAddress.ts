// Moving the page to another address; tests put a recorder in its place.
export const pageAddress = {
  assign(address: string): void {
    window.location.assign(address);
  },
};
