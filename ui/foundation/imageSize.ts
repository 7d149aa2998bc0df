// The size of a picture as its header states it, for every image type the web view here decodes:
// PNG, JPEG, GIF, WebP, BMP, ICO and CUR, and AVIF. The web view picks its decoder by the same
// signatures and allocates what these fields say, so a picture is refused here before it can cost
// more memory than the bound. Every reader goes forward through the bytes once (an icon's entries
// point to their pictures). Any other type (SVG among them) is no picture that may be shown.

export interface ImageSize {
  width: number;
  height: number;
}

export const MAX_IMAGE_SIDE = 4096;
export const MAX_IMAGE_PIXELS = 16 * 1024 * 1024;

const u16be = (b: Uint8Array, at: number) => ((b[at] ?? 0) << 8) | (b[at + 1] ?? 0);
const u16le = (b: Uint8Array, at: number) => (b[at] ?? 0) | ((b[at + 1] ?? 0) << 8);
const u24le = (b: Uint8Array, at: number) => u16le(b, at) + (b[at + 2] ?? 0) * 0x10000;
const u32be = (b: Uint8Array, at: number) => u16be(b, at) * 0x10000 + u16be(b, at + 2);
const u32le = (b: Uint8Array, at: number) => u16le(b, at) + u16le(b, at + 2) * 0x10000;
const i32le = (b: Uint8Array, at: number) => u32le(b, at) | 0;

function startsWith(b: Uint8Array, at: number, signature: string): boolean {
  if (b.length < at + signature.length) return false;
  for (let i = 0; i < signature.length; i += 1) {
    if (b[at + i] !== signature.charCodeAt(i)) return false;
  }
  return true;
}

const sized = (width: number, height: number): ImageSize | undefined =>
  width > 0 && height > 0 ? { width, height } : undefined;

const PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

// The first chunk is the header: width and height, four bytes each.
function pngSize(b: Uint8Array): ImageSize | undefined {
  if (b.length < 24 || u32be(b, 8) !== 13 || !startsWith(b, 12, "IHDR")) return undefined;
  return sized(u32be(b, 16), u32be(b, 20));
}

// Segments up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC); a scan or the end
// before it leaves the picture undescribed.
function jpegSize(b: Uint8Array): ImageSize | undefined {
  let at = 2;
  while (at + 1 < b.length) {
    if (b[at] !== 0xff) return undefined;
    const marker = b[at + 1] ?? 0;
    if (marker === 0xff) {
      at += 1; // fill byte
      continue;
    }
    at += 2;
    if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue; // no length
    if (marker === 0xd8 || marker === 0xd9 || marker === 0xda || marker === 0x00) return undefined;
    const length = u16be(b, at);
    if (at + 2 > b.length || length < 2) return undefined;
    const isFrame =
      marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
    if (isFrame) {
      // Length, precision, then the number of lines (0: given later) and of samples per line.
      if (length < 7 || at + 7 > b.length) return undefined;
      return sized(u16be(b, at + 5), u16be(b, at + 3));
    }
    at += length;
  }
  return undefined;
}

// The logical screen, grown to hold the first frame, which the decoder lets do so.
function gifSize(b: Uint8Array): ImageSize | undefined {
  if (b.length < 13) return undefined;
  const screenWidth = u16le(b, 6);
  const screenHeight = u16le(b, 8);
  const flags = b[10] ?? 0;
  let at = 13 + (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  while (at < b.length) {
    const block = b[at];
    if (block === 0x2c) {
      if (at + 9 > b.length) return undefined;
      const right = u16le(b, at + 1) + u16le(b, at + 5);
      const bottom = u16le(b, at + 3) + u16le(b, at + 7);
      return sized(Math.max(screenWidth, right), Math.max(screenHeight, bottom));
    }
    if (block !== 0x21) return undefined;
    // An extension: its label, then data blocks up to an empty one.
    at += 2;
    while (at < b.length && b[at] !== 0) at += (b[at] ?? 0) + 1;
    at += 1;
  }
  return undefined;
}

// The first chunk after the RIFF header: a lossy or lossless bitstream, or the extended header
// with the canvas size of a picture with layers, frames or metadata.
function webpSize(b: Uint8Array): ImageSize | undefined {
  if (startsWith(b, 12, "VP8 ")) {
    // Frame tag (a key frame has bit 0 clear), start code, then 14-bit width and height.
    if (b.length < 30 || ((b[20] ?? 1) & 1) !== 0 || !startsWith(b, 23, "\x9d\x01\x2a")) {
      return undefined;
    }
    return sized(u16le(b, 26) & 0x3fff, u16le(b, 28) & 0x3fff);
  }
  if (startsWith(b, 12, "VP8L")) {
    if (b.length < 25 || b[20] !== 0x2f) return undefined;
    const bits = u32le(b, 21);
    return sized((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1);
  }
  if (startsWith(b, 12, "VP8X")) {
    if (b.length < 30) return undefined;
    return sized(u24le(b, 24) + 1, u24le(b, 27) + 1);
  }
  return undefined;
}

// The information header after the file header: 16-bit sizes in the oldest form (12 bytes),
// 32-bit ones in every later form; a negative height means rows from the top.
function bmpSize(b: Uint8Array): ImageSize | undefined {
  const headerSize = u32le(b, 14);
  if (headerSize === 12) return b.length < 26 ? undefined : sized(u16le(b, 18), u16le(b, 20));
  if (headerSize < 16 || b.length < 26) return undefined;
  const height = i32le(b, 22);
  return sized(i32le(b, 18), height === -0x80000000 ? 0 : Math.abs(height));
}

// An icon or a cursor: a directory of pictures, each a PNG or a bitmap without its file header
// (whose height counts the mask below the picture too). The largest side that any entry or its
// picture states counts.
function iconSize(b: Uint8Array): ImageSize | undefined {
  const count = u16le(b, 4);
  if (count === 0 || b.length < 6 + 16 * count) return undefined;
  let width = 0;
  let height = 0;
  for (let entry = 6; entry < 6 + 16 * count; entry += 16) {
    const at = u32le(b, entry + 12);
    let picture: ImageSize | undefined;
    if (startsWith(b, at, PNG_SIGNATURE)) {
      picture = pngSize(b.subarray(at));
    } else if (u32le(b, at) === 12) {
      picture = at + 8 > b.length ? undefined : sized(u16le(b, at + 4), u16le(b, at + 6) >> 1);
    } else if (u32le(b, at) >= 16 && at + 12 <= b.length) {
      const rows = i32le(b, at + 8);
      const both = rows === -0x80000000 ? 0 : Math.abs(rows);
      picture = sized(i32le(b, at + 4), Math.floor(both / 2));
    }
    if (picture === undefined) return undefined;
    width = Math.max(width, b[entry] || 256, picture.width);
    height = Math.max(height, b[entry + 1] || 256, picture.height);
  }
  return sized(width, height);
}

// Boxes whose boxes may state a picture's size: the item properties of a still picture ("meta"
// holds a version and flags first) and the tracks of a sequence.
const AVIF_CONTAINERS: ReadonlySet<string> = new Set(["meta", "iprp", "ipco", "moov", "trak"]);

const fourCc = (b: Uint8Array, at: number) =>
  String.fromCharCode(b[at] ?? 0, b[at + 1] ?? 0, b[at + 2] ?? 0, b[at + 3] ?? 0);

// The largest extent that any image item ("ispe") or track header ("tkhd", 16.16 fixed point)
// states. A box that runs past the end is not read. The AV1 stream itself is not read: its
// decoder keeps a limit of its own.
function avifSize(b: Uint8Array): ImageSize | undefined {
  let width = 0;
  let height = 0;
  const state = (w: number, h: number) => {
    width = Math.max(width, w);
    height = Math.max(height, h);
  };
  const walk = (start: number, end: number): void => {
    let at = start;
    while (at + 8 <= end) {
      let size = u32be(b, at);
      let header = 8;
      if (size === 1) {
        if (at + 16 > end) return;
        size = u32be(b, at + 8) * 0x100000000 + u32be(b, at + 12);
        header = 16;
      } else if (size === 0) {
        size = end - at;
      }
      if (size < header || at + size > end) return;
      const type = fourCc(b, at + 4);
      const body = at + header;
      if (type === "ispe" && size >= header + 12) {
        state(u32be(b, body + 4), u32be(b, body + 8));
      } else if (type === "tkhd") {
        const fields = b[body] === 1 ? body + 88 : body + 76;
        if (fields + 8 <= at + size) state(u16be(b, fields), u16be(b, fields + 4));
      } else if (AVIF_CONTAINERS.has(type)) {
        walk(type === "meta" ? body + 4 : body, at + size);
      }
      at += size;
    }
  };
  walk(0, b.length);
  return sized(width, height);
}

// An ISO media file is an AVIF when its file-type box names the brand of an AVIF picture or
// sequence, as its major brand or a compatible one; HEIC and other kin share the box.
const AVIF_BRANDS: ReadonlySet<string> = new Set(["avif", "avis"]);

function isAvif(b: Uint8Array): boolean {
  if (!startsWith(b, 4, "ftyp")) return false;
  const end = Math.min(u32be(b, 0), b.length);
  if (end >= 12 && AVIF_BRANDS.has(fourCc(b, 8))) return true;
  for (let at = 16; at + 4 <= end; at += 4) {
    if (AVIF_BRANDS.has(fourCc(b, at))) return true;
  }
  return false;
}

// Each type by its signature, as the web view tells them apart.
interface ImageFormat {
  type: string;
  matches(bytes: Uint8Array): boolean;
  size(bytes: Uint8Array): ImageSize | undefined;
}

const FORMATS: readonly ImageFormat[] = [
  {
    type: "image/gif",
    matches: (b) => startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a"),
    size: gifSize,
  },
  { type: "image/png", matches: (b) => startsWith(b, 0, PNG_SIGNATURE), size: pngSize },
  {
    type: "image/x-icon",
    matches: (b) => startsWith(b, 0, "\0\0\x01\0") || startsWith(b, 0, "\0\0\x02\0"),
    size: iconSize,
  },
  { type: "image/jpeg", matches: (b) => startsWith(b, 0, "\xff\xd8\xff"), size: jpegSize },
  {
    type: "image/webp",
    matches: (b) => startsWith(b, 0, "RIFF") && startsWith(b, 8, "WEBP"),
    size: webpSize,
  },
  { type: "image/bmp", matches: (b) => startsWith(b, 0, "BM"), size: bmpSize },
  { type: "image/avif", matches: isAvif, size: avifSize },
];

const formatOf = (bytes: Uint8Array) => FORMATS.find((format) => format.matches(bytes));

// The media type that the bytes' signature names, whatever type they were sent with.
export function imageTypeOf(bytes: Uint8Array): string | undefined {
  return formatOf(bytes)?.type;
}

// Width and height as the header states them, or undefined when the bytes are none of these
// types or their header does not describe the picture.
export function readImageSize(bytes: Uint8Array): ImageSize | undefined {
  return formatOf(bytes)?.size(bytes);
}

// A picture that may be handed to the page: one the header describes, within the bound.
export function isShowableImage(bytes: Uint8Array): boolean {
  const size = readImageSize(bytes);
  return (
    size !== undefined &&
    size.width <= MAX_IMAGE_SIDE &&
    size.height <= MAX_IMAGE_SIDE &&
    size.width * size.height <= MAX_IMAGE_PIXELS
  );
}
