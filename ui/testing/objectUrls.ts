// Test helpers for the own avatar and the picker: object URLs as jsdom lacks them, and pictures.
import { pictureBytes } from "./pictures";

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

// A file of exactly `size` bytes that starts as a small PNG does.
export function pngFile(size: number, name = "me.png", type = "image/png"): File {
  const bytes = new Uint8Array(size);
  bytes.set(pictureBytes().subarray(0, size));
  return new File([bytes], name, { type });
}

export function deferred<T = void>() {
  let resolve: (value: T) => void = () => {};
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}
