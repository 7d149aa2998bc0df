import { describe, expect, it } from "vitest";

import { imageFilesOnly, namePastedFile, pastedImages } from "./images";
import { safeImageType } from "../foundation";

const file = (name: string, type: string) => new File(["x"], name, { type });
const item = (type: string, found: File | null = file("", type)) => ({
  type,
  getAsFile: () => found,
});

describe("picked and pasted images", () => {
  it("keeps only images among picked files", () => {
    const png = file("a.png", "image/png");
    expect(imageFilesOnly([file("doc.pdf", "application/pdf"), png, file("t", "")])).toEqual([png]);
  });

  it.each([
    ["", "image/png", "pasted-1000.png", "image/png"],
    ["blob", "image/jpeg", "pasted-1000.jpeg", "image/jpeg"],
    ["blob", "", "pasted-1000.png", "image/png"],
    ["shot.webp", "image/webp", "shot.webp", "image/webp"],
  ])("names a pasted %j of type %j", (name, type, shownName, shownType) => {
    const named = namePastedFile(file(name, type), 1000);
    expect([named.name, named.type]).toEqual([shownName, shownType]);
  });

  it("takes the paste over only when the clipboard holds images", () => {
    expect(pastedImages([item("text/plain")], 5)).toBeUndefined();
    const pasted = pastedImages(
      [item("text/plain"), item("image/png"), item("image/gif", null)],
      5,
    );
    expect(pasted?.map((each) => each.name)).toEqual(["pasted-5.png"]);
  });
});

describe("the type of an object URL", () => {
  it.each([
    ["image/png", "image/png"],
    ["IMAGE/JPEG; charset=x", "image/jpeg"],
    ["image/bmp", "image/bmp"],
    ["image/avif", "image/avif"],
    ["image/vnd.microsoft.icon", "image/vnd.microsoft.icon"],
    ["image/svg+xml", ""],
    ["text/html", ""],
    ["", ""],
  ])("%j gives %j", (type, safe) => {
    expect(safeImageType(type)).toBe(safe);
  });
});
