// Test helpers for the own avatar and the picker: object URLs as jsdom lacks them, and pictures.

export interface ObjectUrls {
  made: { url: string; type: string }[];
  revoked: string[];
  live(): string[];
}

export function recordObjectUrls(): ObjectUrls {
  const record: ObjectUrls = {
    made: [],
    revoked: [],
    live: () => record.made.map(({ url }) => url).filter((url) => !record.revoked.includes(url)),
  };
  Object.assign(URL, {
    createObjectURL: (blob: Blob) => {
      const url = `blob:nuvik/${record.made.length + 1}`;
      record.made.push({ url, type: blob.type });
      return url;
    },
    revokeObjectURL: (url: string) => record.revoked.push(url),
  });
  return record;
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// A file of exactly `size` bytes that starts as a PNG does.
export function pngFile(size: number, name = "me.png", type = "image/png"): File {
  const bytes = new Uint8Array(size);
  bytes.set(PNG_SIGNATURE.slice(0, size));
  return new File([bytes], name, { type });
}

export function deferred<T = void>() {
  let resolve: (value: T) => void = () => {};
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}
