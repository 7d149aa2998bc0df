// Reading a list of attachment records from a frame, a payload or a history record. By default
// only the entries that are plain objects count, with their fields id, mime, filename and sha256
// as texts (a number as it is written; an object or a list there is left out, as if missing) and
// the other fields as received; anything that is not a list is no attachments. The attachment
// cache checks the id and the digest again before either reaches a path.
import type { Attachment } from "../service";
import { asList, asText, isPlainObject } from "./fields";

export interface AttachmentReading {
  // The records as received, their named fields not read as texts: what is passed on to the
  // service, and what the history files hold, stays as it was sent.
  asReceived?: boolean;
  // Lists among the entries count as records too: records of older history files are shown as
  // they were kept.
  listsToo?: boolean;
}

const TEXT_FIELDS: readonly string[] = ["id", "mime", "filename", "sha256"];

const isMissing = (value: unknown) => value === undefined || value === null;

const isObject = (value: unknown): value is object => typeof value === "object" && value !== null;

function withTextFields(record: object): Attachment {
  const kept = Object.entries(record)
    .filter(([field, value]) => !TEXT_FIELDS.includes(field) || !isObject(value))
    .map(([field, value]) => [
      field,
      TEXT_FIELDS.includes(field) && !isMissing(value) ? asText(value) : value,
    ]);
  return Object.fromEntries(kept) as Attachment;
}

export function readAttachments(value: unknown, reading: AttachmentReading = {}): Attachment[] {
  const records = asList(value).filter(reading.listsToo ? isObject : isPlainObject);
  return reading.asReceived ? (records as Attachment[]) : records.map(withTextFields);
}
