import { describe, expect, it } from "vitest";

import {
  AVIF_PICTURE,
  avifClaiming,
  encodeBlankPng,
  encodeBmp,
  encodeGif,
  encodeIconBitmap,
  encodeIconPng,
  encodeJpeg,
  encodeWebpExtended,
  encodeWebpLossless,
  encodeWebpLossy,
  PICTURE_TYPES,
} from "../testing";
import { imageTypeOf, isShowableImage, readImageSize } from "./imageSize";

// The bytes as the page holds them; a large picture is viewed, not copied.
const view = (bytes: Buffer | number[]) =>
  Array.isArray(bytes)
    ? new Uint8Array(bytes)
    : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length);
const ascii = (text: string) => [...Buffer.from(text, "latin1")];
const u16be = (value: number) => [(value >> 8) & 0xff, value & 0xff];
const u16le = (value: number) => [value & 0xff, (value >> 8) & 0xff];
const u32le = (value: number) => [...u16le(value & 0xffff), ...u16le(value >>> 16)];

// A copy of the bytes with `values` written at `at`.
function patched(bytes: Buffer, at: number, values: number[]): Buffer {
  const copy = Buffer.from(bytes);
  copy.set(values, at);
  return copy;
}

// A JPEG with more segments before its own, starting right after the start of image.
const jpegWith = (segments: number[], width = 3, height = 2) => {
  const jpeg = encodeJpeg(width, height);
  return Buffer.concat([jpeg.subarray(0, 2), Buffer.from(segments), jpeg.subarray(2)]);
};
const segment = (marker: number, body: number[]) => [
  0xff,
  marker,
  ...u16be(body.length + 2),
  ...body,
];
const frameBody = (width: number, height: number) => [
  8,
  ...u16be(height),
  ...u16be(width),
  1,
  1,
  0x11,
  0,
];

// A GIF of a 3 × 2 screen whose first frame is given: left, top, width, height.
const gifFrame = (left: number, top: number, width: number, height: number) =>
  patched(encodeGif(3, 2), 20, [...u16le(left), ...u16le(top), ...u16le(width), ...u16le(height)]);

const u32be = (value: number) => [...u16be(value >>> 16), ...u16be(value & 0xffff)];
// An ISO media box: its size, its type and what it holds.
const box = (type: string, ...body: number[][]) => {
  const inside = body.flat();
  return [...u32be(8 + inside.length), ...ascii(type), ...inside];
};
const FULL_BOX = [0, 0, 0, 0];
const AVIF_TYPE = box("ftyp", ascii("avif"), u32be(0), ascii("avifmif1"));
const extents = (width: number, height: number) =>
  box("ispe", FULL_BOX, u32be(width), u32be(height));
// A track header of version 0: times, track, duration, layer and volume, the matrix, then the
// width and height in 16.16 fixed point.
const trackHeader = (width: number, height: number) =>
  box("tkhd", FULL_BOX, new Array<number>(72).fill(0), u32be(width * 65536), u32be(height * 65536));

const riff = (chunk: number[]) =>
  view([...ascii("RIFF"), ...u32le(chunk.length + 4), ...ascii("WEBP"), ...chunk]);

describe("the size of a real picture of each type", () => {
  const sizes = [
    [1, 1],
    [3, 2],
    [17, 9],
    [300, 7],
    [4096, 4096],
  ] as const;
  it.each(PICTURE_TYPES.flatMap((type) => sizes.map(([w, h]) => [type.name, w, h, type] as const)))(
    "%s of %i × %i",
    (_name, width, height, type) => {
      expect(readImageSize(view(type.encode(width, height)))).toEqual({ width, height });
    },
  );

  it.each(PICTURE_TYPES.map((type) => [type.name, type] as const))(
    "%s cut short: never another size, and none before its size fields",
    (_name, type) => {
      const whole = type.encode(17, 9);
      const results = new Set<string>();
      let firstDescribed = -1;
      for (let length = 0; length <= Math.min(whole.length, 400); length += 1) {
        const size = readImageSize(view(whole.subarray(0, length)));
        if (size === undefined) continue;
        if (firstDescribed < 0) firstDescribed = length;
        results.add(`${size.width}x${size.height}`);
      }
      expect([...results]).toEqual(["17x9"]);
      expect(firstDescribed).toBeGreaterThan(10);
    },
  );
});

describe("the bound", () => {
  it.each(
    PICTURE_TYPES.flatMap((type) =>
      (
        [
          [4096, 4096, true],
          [4096, 1, true],
          [4097, 1, false],
          [1, 4097, false],
          [5000, 5000, false],
        ] as const
      ).map(([w, h, shown]) => [type.name, w, h, shown, type] as const),
    ),
  )("%s of %i × %i may be shown: %s", (_name, width, height, shown, type) => {
    expect(isShowableImage(view(type.encode(width, height)))).toBe(shown);
  });

  it("refuses the 20,000 × 20,000 avatar of one colour, a valid PNG of 50 KB", () => {
    const bomb = encodeBlankPng(20_000, 20_000);
    expect(bomb.length).toBeLessThan(100_000);
    expect(readImageSize(view(bomb))).toEqual({ width: 20_000, height: 20_000 });
    expect(isShowableImage(view(bomb))).toBe(false);
  });
});

describe("headers that lie or describe nothing", () => {
  const cases: [string, Uint8Array, { width: number; height: number } | undefined][] = [
    [
      "a PNG claiming 20,000 × 20,000",
      view(patched(encodeBlankPng(3, 2), 16, [0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20])),
      { width: 20_000, height: 20_000 },
    ],
    [
      "a PNG whose first chunk is not its header",
      view(patched(encodeBlankPng(3, 2), 12, ascii("tEXt"))),
      undefined,
    ],
    [
      "a PNG header of another length",
      view(patched(encodeBlankPng(3, 2), 8, [0, 0, 0, 12])),
      undefined,
    ],
    ["a PNG of width 0", view(patched(encodeBlankPng(3, 2), 16, [0, 0, 0, 0])), undefined],
    [
      "a PNG of the largest width",
      view(patched(encodeBlankPng(3, 2), 16, [0xff, 0xff, 0xff, 0xff])),
      { width: 0xffffffff, height: 2 },
    ],
    [
      "a JPEG with a small frame header inside an earlier segment",
      view(
        jpegWith(
          segment(0xe1, [...ascii("Exif\0\0"), 0xff, 0xc0, ...u16be(11), ...frameBody(8, 8)]),
          20_000,
          20_000,
        ),
      ),
      { width: 20_000, height: 20_000 },
    ],
    [
      "a JPEG with fill bytes before a marker",
      view(jpegWith([0xff, 0xff, 0xff, ...segment(0xfe, ascii("comment"))])),
      { width: 3, height: 2 },
    ],
    [
      "a JPEG with restart and reserved markers before the frame",
      view(jpegWith([0xff, 0xd0, 0xff, 0x01, ...segment(0xcc, [0, 0, 0x4e, 0x20, 0x4e, 0x20])])),
      { width: 3, height: 2 },
    ],
    [
      "a JPEG whose lines are given later",
      view(jpegWith(segment(0xc0, frameBody(3, 0)))),
      undefined,
    ],
    [
      "a JPEG with a scan before its frame",
      view(jpegWith(segment(0xda, [1, 1, 0, 0, 63, 0]))),
      undefined,
    ],
    [
      "a JPEG whose segment runs past the end",
      view([0xff, 0xd8, 0xff, 0xe0, 0x40, 0x00, 0, 0]),
      undefined,
    ],
    ["a JPEG with a segment length below 2", view(jpegWith([0xff, 0xe0, 0, 1])), undefined],
    [
      "a JPEG with stray bytes between segments",
      view(jpegWith([...segment(0xfe, ascii("c")), 0x00, 0x12])),
      undefined,
    ],
    ["a JPEG that ends at its start", view([0xff, 0xd8, 0xff, 0xd9]), undefined],
    [
      "a GIF whose first frame outgrows the screen",
      view(gifFrame(0, 0, 20_000, 20_000)),
      { width: 20_000, height: 20_000 },
    ],
    [
      "a GIF whose first frame lies far out",
      view(gifFrame(5_000, 1, 3, 2)),
      { width: 5_003, height: 3 },
    ],
    [
      "a GIF with extensions before its frame",
      view(
        Buffer.concat([
          encodeGif(3, 2).subarray(0, 19),
          Buffer.from([0x21, 0xf9, 4, 0, 0, 0, 0, 0, 0x21, 0xfe, 3, ...ascii("abc"), 0]),
          encodeGif(3, 2).subarray(19),
        ]),
      ),
      { width: 3, height: 2 },
    ],
    [
      "a GIF that ends before any frame",
      view(Buffer.concat([encodeGif(3, 2).subarray(0, 19), Buffer.from([0x3b])])),
      undefined,
    ],
    [
      "a GIF of an empty screen and frame",
      view(patched(gifFrame(0, 0, 0, 0), 6, [0, 0, 0, 0])),
      undefined,
    ],
    [
      "a WebP whose canvas is far larger than its picture",
      view(patched(encodeWebpExtended(3, 2), 24, [0x1f, 0x4e, 0, 0x1f, 0x4e, 0])),
      { width: 20_000, height: 20_000 },
    ],
    [
      "a lossy WebP that is no key frame",
      view(patched(encodeWebpLossy(3, 2), 20, [0x11])),
      undefined,
    ],
    [
      "a lossy WebP without its start code",
      view(patched(encodeWebpLossy(3, 2), 23, [0, 0, 0])),
      undefined,
    ],
    [
      "a lossless WebP without its signature",
      view(patched(encodeWebpLossless(3, 2), 20, [0x2e])),
      undefined,
    ],
    [
      "a WebP whose first chunk is no picture",
      riff([...ascii("ALPH"), ...u32le(2), 0, 0]),
      undefined,
    ],
    [
      "a BMP with rows from the top",
      view(patched(encodeBmp(3, 2), 22, u32le(-2 >>> 0))),
      { width: 3, height: 2 },
    ],
    ["a BMP of negative width", view(patched(encodeBmp(3, 2), 18, u32le(-3 >>> 0))), undefined],
    [
      "a BMP of the most negative height",
      view(patched(encodeBmp(3, 2), 22, u32le(0x80000000))),
      undefined,
    ],
    [
      "a BMP with the oldest header",
      view([
        ...ascii("BM"),
        ...u32le(26),
        ...u32le(0),
        ...u32le(26),
        ...u32le(12),
        ...u16le(7),
        ...u16le(5),
        ...u16le(1),
        ...u16le(24),
      ]),
      { width: 7, height: 5 },
    ],
    ["a BMP with an unknown header size", view(patched(encodeBmp(3, 2), 14, u32le(8))), undefined],
    [
      "an icon whose PNG claims 20,000 × 20,000",
      view(patched(encodeIconPng(16, 16), 22 + 16, [0, 0, 0x4e, 0x20, 0, 0, 0x4e, 0x20])),
      { width: 20_000, height: 20_000 },
    ],
    [
      "an icon whose entry states more than its picture",
      view(patched(encodeIconPng(3, 2), 6, [0])),
      { width: 256, height: 2 },
    ],
    [
      "an icon whose bitmap claims 20,000 × 20,000",
      view(patched(encodeIconBitmap(3, 2), 22 + 4, [...u32le(20_000), ...u32le(40_000)])),
      { width: 20_000, height: 20_000 },
    ],
    [
      "an icon whose bitmap has rows from the top",
      view(patched(encodeIconBitmap(3, 2), 22 + 8, u32le(-4 >>> 0))),
      { width: 3, height: 2 },
    ],
    [
      "an icon whose entry points past the end",
      view(patched(encodeIconPng(3, 2), 6 + 12, u32le(100_000))),
      undefined,
    ],
    [
      "an AVIF with items of several sizes: the largest sides",
      view([
        ...AVIF_TYPE,
        ...box("meta", FULL_BOX, box("iprp", box("ipco", extents(6, 3), extents(2, 9000)))),
      ]),
      { width: 6, height: 9000 },
    ],
    [
      "an AVIF sequence: its track's header",
      view([...AVIF_TYPE, ...box("moov", box("trak", trackHeader(5000, 7)))]),
      { width: 5000, height: 7 },
    ],
    [
      "an AVIF whose properties run past the end",
      view(AVIF_PICTURE.bytes.subarray(0, 190)),
      undefined,
    ],
    [
      "an AVIF whose box is shorter than its header",
      view([...AVIF_TYPE, ...u32be(4), ...ascii("meta"), ...extents(6, 3)]),
      undefined,
    ],
    [
      "an SVG document",
      view(ascii('<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>')),
      undefined,
    ],
    [
      "an icon cut off in its entry",
      view([0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0]),
      undefined,
    ],
    ["an AVIF without items", view([0, 0, 0, 0x1c, ...ascii("ftypavif"), 0, 0, 0, 0]), undefined],
    ["a page", view(ascii("<!doctype html><script>alert(1)</script>")), undefined],
    ["nothing", view([]), undefined],
  ];

  it.each(cases)("%s", (_name, bytes, size) => {
    expect(readImageSize(bytes)).toEqual(size);
    if (size === undefined) expect(isShowableImage(bytes)).toBe(false);
  });
});

describe("AVIF", () => {
  it("reads the size of a real picture, and never another one when it is cut short", () => {
    expect(readImageSize(view(AVIF_PICTURE.bytes))).toEqual({ width: 6, height: 3 });
    const results = new Set<string>();
    for (let length = 0; length < AVIF_PICTURE.bytes.length; length += 1) {
      const size = readImageSize(view(AVIF_PICTURE.bytes.subarray(0, length)));
      if (size !== undefined) results.add(`${size.width}x${size.height}`);
    }
    expect([...results]).toEqual(["6x3"]);
  });

  it.each([
    [4096, 4096, true],
    [4097, 1, false],
    [1, 4097, false],
    [20_000, 20_000, false],
  ] as const)("claiming %i × %i may be shown: %s", (width, height, shown) => {
    expect(isShowableImage(view(avifClaiming(width, height)))).toBe(shown);
  });
});

describe("the type that the signature names", () => {
  it.each<[string, Uint8Array, string | undefined]>([
    ...PICTURE_TYPES.map((type): [string, Uint8Array, string] => [
      type.name,
      view(type.encode(3, 2)),
      type.mime,
    ]),
    ["AVIF", view(AVIF_PICTURE.bytes), "image/avif"],
    [
      "an AVIF named by a compatible brand",
      view(box("ftyp", ascii("mif1"), u32be(0), ascii("miafavif"))),
      "image/avif",
    ],
    [
      "a HEIC picture, of the same box family",
      view(box("ftyp", ascii("heic"), u32be(0), ascii("mif1heic"))),
      undefined,
    ],
    ["an SVG document", view(ascii("<svg/>")), undefined],
  ])("%s: %s", (_name, bytes, type) => {
    expect(imageTypeOf(bytes)).toBe(type);
  });
});
