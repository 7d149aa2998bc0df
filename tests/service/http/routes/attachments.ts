import { createHash } from "node:crypto";
import { ServiceError } from "../../errors";
import { multipartBoundary, parseMultipart } from "../../multipart";
import type { Attachment } from "../../types";
import { bytes, json } from "../reply";
import type { Route } from "../router";

// Attachment files: uploaded as the multipart part "file", downloadable by the uploader and by
// both sides of every message that carried the file.

export const ATTACHMENT_LIMIT = 10 * 1024 * 1024;
const BODY_LIMIT = ATTACHMENT_LIMIT + 64 * 1024;

function safeFilename(name: string | undefined): string {
  // Browsers send only the last path segment; anything else is trimmed off here as well.
  const base = (name ?? "").split(/[\\/]/).pop() ?? "";
  const cleaned = [...base]
    .filter((c) => c.charCodeAt(0) >= 0x20 && c !== '"')
    .join("")
    .trim();
  return cleaned === "" ? "file" : cleaned.slice(0, 255);
}

export const attachmentRoutes: Route[] = [
  {
    method: "POST",
    path: "/attachments",
    async handle({ core, user, req, readBytes }) {
      const boundary = multipartBoundary(req.headers["content-type"]);
      if (!boundary) throw new ServiceError(400, "expected multipart/form-data");
      const body = await readBytes(BODY_LIMIT);
      const parts = parseMultipart(body, boundary);
      if (!parts) throw new ServiceError(400, "malformed multipart body");
      const file = parts.find((p) => p.name === "file");
      if (!file) throw new ServiceError(400, "missing file part");
      if (file.data.length === 0) throw new ServiceError(400, "empty file");
      if (file.data.length > ATTACHMENT_LIMIT) throw new ServiceError(413, "file too large");
      const mime =
        file.contentType?.split(";")[0]?.trim().toLowerCase() || "application/octet-stream";
      const record: Attachment = {
        id: core.store.nextAttachmentId(),
        mime,
        filename: safeFilename(file.filename),
        sha256: createHash("sha256").update(file.data).digest("hex"),
      };
      core.store.attachments.set(record.id, {
        record,
        bytes: Buffer.from(file.data),
        uploaderId: user.userId,
        readers: new Set([user.userId]),
      });
      return json(record);
    },
  },
  {
    method: "GET",
    path: "/attachments/:id",
    handle({ core, user, params }) {
      const stored = core.store.attachments.get(params.id ?? "");
      if (!stored?.readers.has(user.userId)) throw new ServiceError(404, "attachment not found");
      const filename = encodeURIComponent(stored.record.filename);
      return bytes(stored.bytes, stored.record.mime, {
        "Content-Disposition": `inline; filename*=UTF-8''${filename}`,
        "Cache-Control": "private, max-age=86400",
      });
    },
  },
];
