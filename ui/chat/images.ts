// Images the user picks or pastes for the next message.

export const imageFilesOnly = (files: Iterable<File>): File[] =>
  [...files].filter((file) => file.type.startsWith("image/"));

export interface ClipboardItemLike {
  type: string;
  getAsFile(): File | null;
}

// A pasted picture without a name of its own gets one from the time.
export function namePastedFile(file: File, now: number): File {
  if (file.name !== "" && file.name !== "blob") return file;
  const type = file.type || "image/png";
  const extension = type.slice(type.indexOf("/") + 1) || "png";
  return new File([file], `pasted-${now}.${extension}`, { type });
}

// The pasted images, or undefined when the clipboard holds none and the paste goes on as usual.
export function pastedImages(items: Iterable<ClipboardItemLike>, now: number): File[] | undefined {
  const images = [...items].filter((item) => item.type.startsWith("image/"));
  if (images.length === 0) return undefined;
  return images
    .map((item) => item.getAsFile())
    .filter((file): file is File => file !== null)
    .map((file) => namePastedFile(file, now));
}
