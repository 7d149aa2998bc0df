// The contract between the windows: the events and their payloads, the window labels and page
// parameters, the checked field readers, and the rules every window keeps alike.
export { type AttachmentReading, readAttachments } from "./attachments";
export { newClientMsgId } from "./clientMsgId";
export { type ComposingKey, draftAfterFailedSend, isImeComposing } from "./composing";
export {
  emitHeardByMainWindow,
  emitToAllWindows,
  emitToMainWindow,
  emitToMainWindowHeard,
  emitToWindow,
} from "./emit";
export * from "./events";
export type * from "./payloads";
export {
  type HeardPayload,
  receiverTable,
  type Unchecked,
  type WindowEventName,
  type WindowEvents,
} from "./windowEvents";
export {
  type AnyObject,
  asFlag,
  asList,
  asNumber,
  asObject,
  asText,
  asUserId,
  collapseWhitespace,
  eventPayload,
  isPlainObject,
  isUserId,
} from "./fields";
export { chatLabel, groupLabel, isPlainToken, START_GROUP_CHAT_LABEL } from "./labels";
export { collectListenerStops, type ListenerStops } from "./listenerStops";
export { pageNavigation } from "./pageNavigation";
export { getQueryParam } from "./pageQuery";
