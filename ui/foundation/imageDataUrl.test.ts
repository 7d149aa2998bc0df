import { describe, expect, it } from "vitest";

import { pictureBytes, pictureDataUrl } from "../testing";
import { showableImageDataUrl } from "./imageDataUrl";

const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");

describe("a stored picture's data URL", () => {
  it.each([
    ["a small picture", pictureDataUrl(), true],
    [
      "a small picture of another stated type",
      `data:image/jpeg;base64,${base64(pictureBytes())}`,
      true,
    ],
    ["a picture too large to decode", pictureDataUrl(5000, 5000), false],
    ["a picture that is no image type", `data:text/html;base64,${base64(pictureBytes())}`, false],
    ["a picture not in base64", `data:image/png,${encodeURIComponent("\x89PNG")}`, false],
    ["broken base64", "data:image/png;base64,***", false],
    ["bytes that are no picture", "data:image/png;base64,AAAA", false],
    ["no data URL", "javascript:alert(1)", false],
  ])("%s is shown: %s", (_name, url, shown) => {
    expect(showableImageDataUrl(url)).toBe(shown ? url : "");
  });
});
