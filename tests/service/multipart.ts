// A parser for multipart/form-data bodies (RFC 7578), enough for file uploads.

export interface FormPart {
  name: string;
  filename: string | undefined;
  contentType: string | undefined;
  data: Buffer;
}

// The boundary of a "multipart/form-data; boundary=..." content type, or undefined.
export function multipartBoundary(contentType: string | undefined): string | undefined {
  if (!contentType || !/^\s*multipart\/form-data\s*(;|$)/i.test(contentType)) return undefined;
  const match = /;\s*boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType);
  const boundary = match?.[1] ?? match?.[2];
  return boundary && boundary.length <= 200 ? boundary : undefined;
}

// Value of one parameter of a header such as Content-Disposition; handles quoted values with
// backslash escapes and the RFC 5987 form name*=UTF-8''percent-encoded.
function headerParam(header: string, name: string): string | undefined {
  const extended = new RegExp(`;\\s*${name}\\*=([^']*)'[^']*'([^;]*)`, "i").exec(header);
  if (extended?.[2] !== undefined) {
    try {
      return decodeURIComponent(extended[2].trim());
    } catch {
      return extended[2].trim();
    }
  }
  const quoted = new RegExp(`;\\s*${name}="((?:[^"\\\\]|\\\\.)*)"`, "i").exec(header);
  if (quoted?.[1] !== undefined) return quoted[1].replace(/\\(.)/g, "$1");
  const plain = new RegExp(`;\\s*${name}=([^;\\s]+)`, "i").exec(header);
  return plain?.[1];
}

function parsePart(raw: Buffer): FormPart | undefined {
  const split = raw.indexOf("\r\n\r\n");
  if (split < 0) return undefined;
  const headers = new Map<string, string>();
  for (const line of raw.subarray(0, split).toString("utf8").split("\r\n")) {
    const colon = line.indexOf(":");
    if (colon > 0)
      headers.set(line.slice(0, colon).trim().toLowerCase(), line.slice(colon + 1).trim());
  }
  const disposition = headers.get("content-disposition");
  if (!disposition || !/^form-data\s*(;|$)/i.test(disposition)) return undefined;
  const name = headerParam(disposition, "name");
  if (name === undefined) return undefined;
  return {
    name,
    filename: headerParam(disposition, "filename"),
    contentType: headers.get("content-type"),
    data: raw.subarray(split + 4),
  };
}

// Splits the body into its parts; undefined when the body is not well formed.
export function parseMultipart(body: Buffer, boundary: string): FormPart[] | undefined {
  const opening = Buffer.from(`--${boundary}`);
  const delimiter = Buffer.from(`\r\n--${boundary}`);
  let pos = body.indexOf(opening);
  if (pos < 0) return undefined;
  pos += opening.length;
  const parts: FormPart[] = [];
  for (;;) {
    // After a delimiter: "--" ends the body, otherwise a line break starts the next part.
    if (body.subarray(pos, pos + 2).toString("latin1") === "--") return parts;
    const lineEnd = body.indexOf("\r\n", pos);
    if (lineEnd < 0) return undefined;
    const start = lineEnd + 2;
    const end = body.indexOf(delimiter, start);
    if (end < 0) return undefined;
    const part = parsePart(body.subarray(start, end));
    if (!part) return undefined;
    parts.push(part);
    pos = end + delimiter.length;
  }
}
