// Moving a window's page to another address of this client: `replace` without a new history
// entry, `assign` with one. Tests put recorders in their place.
export const pageNavigation = {
  replace(path: string): void {
    window.location.replace(path);
  },
  assign(address: string): void {
    window.location.assign(address);
  },
};
