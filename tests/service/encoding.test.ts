// @vitest-environment node
import { inflateSync } from "node:zlib";
import { describe, expect, it } from "vitest";
import { multipartBoundary, parseMultipart } from "./multipart";
import { encodePng } from "./png";

describe("the PNG encoder", () => {
  it("writes a signature, IHDR, IDAT and IEND whose pixel rows inflate back", () => {
    const pixels = new Uint8Array([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 9, 9, 0]);
    const png = encodePng(2, 2, pixels);
    expect(png.subarray(0, 8)).toEqual(Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]));

    const chunks: { type: string; data: Buffer }[] = [];
    for (let pos = 8; pos < png.length;) {
      const length = png.readUInt32BE(pos);
      chunks.push({
        type: png.subarray(pos + 4, pos + 8).toString("latin1"),
        data: png.subarray(pos + 8, pos + 8 + length),
      });
      pos += 12 + length;
    }
    expect(chunks.map((c) => c.type)).toEqual(["IHDR", "IDAT", "IEND"]);
    const header = chunks[0]?.data ?? Buffer.alloc(0);
    expect([header.readUInt32BE(0), header.readUInt32BE(4), header[8], header[9]]).toEqual([
      2, 2, 8, 6,
    ]);
    const rows = inflateSync(chunks[1]?.data ?? Buffer.alloc(0));
    expect(rows).toEqual(
      Buffer.concat([
        Buffer.from([0]),
        pixels.subarray(0, 8),
        Buffer.from([0]),
        pixels.subarray(8),
      ]),
    );
    // The CRC of IEND over its type alone is a fixed, well-known value.
    expect(png.subarray(-4).readUInt32BE(0)).toBe(0xae426082);
  });
});

describe("the multipart parser", () => {
  it("reads the boundary from the content type, quoted or not", () => {
    expect(multipartBoundary("multipart/form-data; boundary=abc")).toBe("abc");
    expect(multipartBoundary('multipart/form-data; charset=utf-8; boundary="a b"')).toBe("a b");
    expect(multipartBoundary("application/json")).toBeUndefined();
    expect(multipartBoundary("multipart/form-data")).toBeUndefined();
  });

  it("splits parts with their names, file names and types", () => {
    const body = Buffer.from(
      [
        "--XyZ",
        'Content-Disposition: form-data; name="note"',
        "",
        "hello",
        "--XyZ",
        'Content-Disposition: form-data; name="file"; filename="a \\"b\\".txt"',
        "Content-Type: text/plain",
        "",
        "line one\r\nline two",
        "--XyZ",
        "Content-Disposition: form-data; name=\"intl\"; filename*=UTF-8''%C3%A6bler.png",
        "",
        "",
        "--XyZ--",
        "",
      ].join("\r\n"),
    );
    const parts = parseMultipart(body, "XyZ");
    expect(parts?.map((p) => [p.name, p.filename, p.contentType, p.data.toString()])).toEqual([
      ["note", undefined, undefined, "hello"],
      ["file", 'a "b".txt', "text/plain", "line one\r\nline two"],
      ["intl", "æbler.png", undefined, ""],
    ]);
  });

  it("rejects a body that never closes its part", () => {
    const body = Buffer.from('--B\r\nContent-Disposition: form-data; name="file"\r\n\r\ndata');
    expect(parseMultipart(body, "B")).toBeUndefined();
  });
});
