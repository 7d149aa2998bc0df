// File paths by key, each built once: building one makes its folders, a host call per step. A
// path whose building failed is built again next time, and so is one a failed write forgets.
export interface PathCache {
  pathOf(key: string, build: () => Promise<string>): Promise<string>;
  forget(key: string): void;
}

export function createPathCache(): PathCache {
  const paths = new Map<string, Promise<string>>();
  return {
    pathOf(key, build) {
      let path = paths.get(key);
      if (!path) {
        path = build();
        paths.set(key, path);
        path.catch(() => paths.delete(key));
      }
      return path;
    },
    forget: (key) => void paths.delete(key),
  };
}
