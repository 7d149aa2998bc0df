import { encodeBlankPng } from "./png";

// Real pictures of every type the client shows, of any size, in one flat grey or black: PNG,
// baseline and progressive JPEG, GIF, WebP (lossy, lossless and extended), BMP, and icons and
// cursors (a PNG or a bitmap inside). Each coder is the least that a real decoder takes. Their
// pixel data costs next to nothing, so a large one is a decompression bomb of its type. AVIF,
// whose AV1 stream no coder here writes, comes as one real picture of a fixed size and as its
// container claiming any other size.

const bytes = (...parts: (number[] | Buffer | string)[]): Buffer =>
  Buffer.concat(
    parts.map((part) =>
      typeof part === "string"
        ? Buffer.from(part, "latin1")
        : Buffer.isBuffer(part)
          ? part
          : Buffer.from(part),
    ),
  );
const u16be = (value: number) => [(value >> 8) & 0xff, value & 0xff];
const u16le = (value: number) => [value & 0xff, (value >> 8) & 0xff];
const u24le = (value: number) => [value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff];
const u32le = (value: number) => [...u16le(value & 0xffff), ...u16le(value >>> 16)];

// --- JPEG: one grey component. Both Huffman tables hold one code, "0": the DC difference 0 and
// the end of block. Every block is then flat grey and costs two bits of zeros.

const jpegSegment = (marker: number, body: number[] | Buffer) =>
  bytes([0xff, marker, ...u16be(body.length + 2)], body);

const JFIF = jpegSegment(0xe0, bytes("JFIF\0", [1, 1, 0, 0, 1, 0, 1, 0, 0]));
const QUANT = jpegSegment(0xdb, [0, ...new Array<number>(64).fill(1)]);
// Class and table id, sixteen counts (one code of length 1), then the symbol.
const huffman = (tableClass: number) =>
  jpegSegment(0xc4, [tableClass << 4, 1, ...new Array<number>(15).fill(0), 0]);
// One component: id 1, sampling 1 × 1, quantisation table 0.
const frame = (marker: number, width: number, height: number) =>
  jpegSegment(marker, [8, ...u16be(height), ...u16be(width), 1, 1, 0x11, 0]);
const scan = (first: number, last: number) => jpegSegment(0xda, [1, 1, 0x00, first, last, 0]);
const blocks = (width: number, height: number) => Math.ceil(width / 8) * Math.ceil(height / 8);
const zeroBits = (bits: number) => Buffer.alloc(Math.ceil(bits / 8) + 1);

export function encodeJpeg(width: number, height: number): Buffer {
  return bytes(
    [0xff, 0xd8],
    JFIF,
    QUANT,
    frame(0xc0, width, height),
    huffman(0),
    huffman(1),
    scan(0, 63),
    zeroBits(2 * blocks(width, height)),
    [0xff, 0xd9],
  );
}

// A DC scan and one AC scan, one bit a block each.
export function encodeProgressiveJpeg(width: number, height: number): Buffer {
  return bytes(
    [0xff, 0xd8],
    JFIF,
    QUANT,
    frame(0xc2, width, height),
    huffman(0),
    scan(0, 0),
    zeroBits(blocks(width, height)),
    huffman(1),
    scan(1, 63),
    zeroBits(blocks(width, height)),
    [0xff, 0xd9],
  );
}

// --- GIF: two colours, every pixel a clear code and a literal, so the code size stays 3 bits.

// Four pixels fill three bytes: the clear code 4 and the literal 1, three bits each, low first.
const FOUR_GIF_PIXELS = [0x0c, 0xc3, 0x30];

export function encodeGif(width: number, height: number): Buffer {
  const pixels = width * height;
  const whole = Math.floor(pixels / 4) * 3;
  const packed = Buffer.alloc(whole + 4);
  packed.fill(Buffer.from(FOUR_GIF_PIXELS), 0, whole);
  let bit = whole * 8;
  const put = (code: number) => {
    for (let i = 0; i < 3; i += 1, bit += 1) {
      if ((code >> i) & 1) packed[bit >> 3] = (packed[bit >> 3] ?? 0) | (1 << (bit & 7));
    }
  };
  for (let i = 0; i < pixels % 4; i += 1) {
    put(4);
    put(1);
  }
  put(5); // end of information
  const data = packed.subarray(0, Math.ceil(bit / 8));
  // The data in sub-blocks of up to 255 bytes, each after its length.
  const subBlocks = Buffer.alloc(data.length + Math.ceil(data.length / 255));
  for (let from = 0, to = 0; from < data.length; from += 255) {
    const length = Math.min(255, data.length - from);
    subBlocks[to] = length;
    data.copy(subBlocks, to + 1, from, from + length);
    to += 1 + length;
  }
  return bytes(
    "GIF89a",
    [...u16le(width), ...u16le(height), 0x80, 0, 0],
    [0, 0, 0, 0x80, 0x80, 0x80],
    [0x2c, 0, 0, 0, 0, ...u16le(width), ...u16le(height), 0],
    [2],
    subBlocks,
    [0, 0x3b],
  );
}

// --- WebP.

const riff = (...chunks: Buffer[]) => {
  const body = bytes("WEBP", ...chunks);
  return bytes("RIFF", u32le(body.length), body);
};
const webpChunk = (fourcc: string, data: Buffer) =>
  bytes(fourcc, u32le(data.length), data, data.length % 2 ? [0] : []);

// Lossy: a key frame whose two partitions are all zeros. A zero stream reads as zero bits whatever
// the probabilities: no segments, no loop filter, default token probabilities, every macroblock
// predicted from its edges with no coefficients.
function vp8(width: number, height: number): Buffer {
  const macroblocks = Math.ceil(width / 16) * Math.ceil(height / 16);
  // A macroblock reads about four bits of each partition; the size field holds 19 bits.
  const firstPartition = Math.min(0x7ffff, 256 + 2 * macroblocks);
  const tokens = Buffer.alloc(256 + 2 * macroblocks);
  const tag = (1 << 4) | (firstPartition << 5); // key frame, version 0, shown
  return bytes(
    [tag & 0xff, (tag >> 8) & 0xff, (tag >> 16) & 0xff, 0x9d, 0x01, 0x2a],
    [...u16le(width), ...u16le(height)],
    Buffer.alloc(firstPartition),
    tokens,
  );
}

// Lossless: no transforms, no colour cache, no meta codes, and five prefix codes of one symbol
// each, which cost no bits: every pixel is the same, read from no data at all.
function vp8l(width: number, height: number): Buffer {
  const out: number[] = [];
  let value = 0;
  let filled = 0;
  const put = (bits: number, count: number) => {
    for (let i = 0; i < count; i += 1) {
      value |= ((bits >> i) & 1) << filled;
      filled += 1;
      if (filled === 8) {
        out.push(value);
        value = 0;
        filled = 0;
      }
    }
  };
  put(width - 1, 14);
  put(height - 1, 14);
  put(0, 1); // alpha is not used
  put(0, 3); // version
  put(0, 1); // no transform
  put(0, 1); // no colour cache
  put(0, 1); // no meta prefix codes
  for (const symbol of [0x80, 0x80, 0x80, 0xff]) {
    put(1, 1); // simple code
    put(0, 1); // one symbol
    put(1, 1); // of eight bits
    put(symbol, 8);
  }
  put(1, 1); // the distance code: simple, one symbol of one bit
  put(0, 1);
  put(0, 1);
  put(0, 1);
  if (filled > 0) out.push(value);
  return bytes([0x2f], out);
}

export const encodeWebpLossy = (width: number, height: number) =>
  riff(webpChunk("VP8 ", vp8(width, height)));

export const encodeWebpLossless = (width: number, height: number) =>
  riff(webpChunk("VP8L", vp8l(width, height)));

// The extended form: the canvas in its own header, then the lossless picture.
export const encodeWebpExtended = (width: number, height: number) =>
  riff(
    webpChunk("VP8X", bytes([0, 0, 0, 0], u24le(width - 1), u24le(height - 1))),
    webpChunk("VP8L", vp8l(width, height)),
  );

// --- BMP: 24 bits a pixel, rows from the bottom, each padded to four bytes.

export function encodeBmp(width: number, height: number): Buffer {
  const row = Math.ceil((width * 3) / 4) * 4;
  const size = row * height;
  const info = [
    ...u32le(40),
    ...u32le(width),
    ...u32le(height),
    ...u16le(1),
    ...u16le(24),
    ...u32le(0),
    ...u32le(size),
    ...u32le(2835),
    ...u32le(2835),
    ...u32le(0),
    ...u32le(0),
  ];
  const header = bytes("BM", u32le(14 + 40 + size), u32le(0), u32le(54), info);
  // One allocation: a large picture is tens of megabytes of grey.
  const picture = Buffer.alloc(header.length + size, 0x80);
  header.copy(picture);
  return picture;
}

// --- Icons and cursors: one entry, a PNG or a bitmap of one bit a pixel (black) whose height
// counts its transparency mask too (all opaque).

function iconFile(kind: 1 | 2, width: number, height: number, picture: Buffer): Buffer {
  const side = (value: number) => (value >= 256 ? 0 : value);
  // An icon's entry names its colour planes and depth; a cursor's, its hot spot.
  const planesOrX = kind === 1 ? 1 : 0;
  const depthOrY = kind === 1 ? 1 : 0;
  return bytes(
    [0, 0, ...u16le(kind), ...u16le(1)],
    [side(width), side(height), 0, 0, ...u16le(planesOrX), ...u16le(depthOrY)],
    u32le(picture.length),
    u32le(6 + 16),
    picture,
  );
}

function iconBitmap(width: number, height: number): Buffer {
  const row = Math.ceil(width / 32) * 4;
  const info = [
    ...u32le(40),
    ...u32le(width),
    ...u32le(2 * height),
    ...u16le(1),
    ...u16le(1),
    ...u32le(0),
    ...u32le(2 * row * height),
    ...u32le(0),
    ...u32le(0),
    ...u32le(2),
    ...u32le(0),
  ];
  return bytes(info, [0, 0, 0, 0, 0xff, 0xff, 0xff, 0], Buffer.alloc(2 * row * height));
}

export const encodeIconPng = (width: number, height: number) =>
  iconFile(1, width, height, encodeBlankPng(width, height));

export const encodeIconBitmap = (width: number, height: number) =>
  iconFile(1, width, height, iconBitmap(width, height));

export const encodeCursor = (width: number, height: number) =>
  iconFile(2, width, height, iconBitmap(width, height));

// --- AVIF: a grey picture of 6 × 3 pixels, made with libavif's avifenc (-s 10 --min 30
// --max 30) from a grey PNG of that size.
export const AVIF_PICTURE = {
  width: 6,
  height: 3,
  bytes: Buffer.from(
    "AAAAHGZ0eXBhdmlmAAAAAGF2aWZtaWYxbWlhZgAAAPBtZXRhAAAAAAAAAChoZGxyAAAAAAAAAABwaWN0AAAAAAAAAAAA" +
      "AAAAbGliYXZpZgAAAAAOcGl0bQAAAAAAAQAAAB5pbG9jAAAAAEQAAAEAAQAAAAEAAAEUAAAAGAAAAChpaW5mAAAAAAAB" +
      "AAAAGmluZmUCAAAAAAEAAGF2MDFDb2xvcgAAAABoaXBycAAAAElpcGNvAAAAFGlzcGUAAAAAAAAABgAAAAMAAAAOcGl4" +
      "aQAAAAABCAAAAAxhdjFDgQAcAAAAABNjb2xybmNseAABAA0ABoAAAAAXaXBtYQAAAAAAAAABAAEEAQKDBAAAACBtZGF0" +
      "EgAKCBgIbMMBDQagMgoXgCSRAAF1VFKg",
    "base64",
  ),
};

// The same file, its image item claiming another size (its AV1 stream still 6 × 3).
export function avifClaiming(width: number, height: number): Buffer {
  const file = Buffer.from(AVIF_PICTURE.bytes);
  const extents = file.indexOf("ispe", 0, "latin1") + 8;
  file.writeUInt32BE(width, extents);
  file.writeUInt32BE(height, extents + 4);
  return file;
}

export interface PictureType {
  name: string;
  mime: string;
  encode(width: number, height: number): Buffer;
}

export const PICTURE_TYPES: readonly PictureType[] = [
  { name: "PNG", mime: "image/png", encode: encodeBlankPng },
  { name: "baseline JPEG", mime: "image/jpeg", encode: encodeJpeg },
  { name: "progressive JPEG", mime: "image/jpeg", encode: encodeProgressiveJpeg },
  { name: "GIF", mime: "image/gif", encode: encodeGif },
  { name: "lossy WebP", mime: "image/webp", encode: encodeWebpLossy },
  { name: "lossless WebP", mime: "image/webp", encode: encodeWebpLossless },
  { name: "extended WebP", mime: "image/webp", encode: encodeWebpExtended },
  { name: "BMP", mime: "image/bmp", encode: encodeBmp },
  { name: "icon with a PNG", mime: "image/x-icon", encode: encodeIconPng },
  { name: "icon with a bitmap", mime: "image/x-icon", encode: encodeIconBitmap },
  { name: "cursor", mime: "image/x-icon", encode: encodeCursor },
];
