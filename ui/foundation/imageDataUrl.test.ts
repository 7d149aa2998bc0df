import { describe, expect, it } from "vitest";

import { pictureBytes, pictureDataUrl } from "../testing";
import { showableImageDataUrl } from "./imageDataUrl";

const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

describe("a stored picture's data URL", () => {
  const png = base64(pictureBytes());

  // Shown with the type that the bytes' signature names, whatever type the copy states.
  it.each([
    ["a small picture", pictureDataUrl(), pictureDataUrl()],
    ["a PNG stated as JPEG", `data:image/jpeg;base64,${png}`, pictureDataUrl()],
    [
      "a PNG cached from a reply of no image type",
      `data:application/octet-stream;base64,${png}`,
      pictureDataUrl(),
    ],
    ["a PNG stated as a page", `data:text/html;base64,${png}`, pictureDataUrl()],
    ["a PNG of no stated type", `data:;base64,${png}`, pictureDataUrl()],
    ["a picture too large to decode", pictureDataUrl(5000, 5000), ""],
    ["a picture not in base64", `data:image/png,${encodeURIComponent("\x89PNG")}`, ""],
    ["broken base64", "data:image/png;base64,***", ""],
    ["bytes that are no picture", "data:image/png;base64,AAAA", ""],
    ["no data URL", "javascript:alert(1)", ""],
  ])("%s gives %j", (_name, url, shown) => {
    expect(showableImageDataUrl(url)).toBe(shown);
  });
});
