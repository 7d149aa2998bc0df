// The local chat history and the attachment cache. Only the main window uses them.
export {
  type AttachmentDownload,
  cacheNameOf,
  extensionForMime,
  type FetchAttachment,
  isAttachmentId,
} from "./attachments";
export type { GetMessageHistory } from "./chatHistory";
export { FLUSH_DELAY_MS } from "./flushSchedule";
export { dayKeyOf, isDayKey, startOfTodayMs } from "./days";
export { isUserId, tokenSubject } from "./ids";
export {
  attachmentsDir,
  buddyHistoryDir,
  dayFile,
  historyRootDir,
  latestDayFile,
  legacyHistoryFile,
} from "./paths";
export { DAY_FILE_CAP, dayCacheKey, keepLastDayFileEntries, mergeById } from "./records";
export { createHistoryStore, type HistoryStore, type HistoryStoreDeps } from "./store";
export type { CachedAttachment, HistoryBatch, HistoryRecord } from "./types";
