// Sending the composer's draft: images are uploaded one after the other, then the message goes
// to the main window, which sends it to the service. Nothing is sent when an upload fails, nor
// when no main window is there to take the message.
import type { Attachment } from "./attachments";
import type { ChatMessage } from "./messages";
import { CHAT_SEND_EVENT } from "../contract";

export interface SendInput {
  buddyUserId: number;
  draftText: string;
  pendingImages: readonly File[];
  sending: boolean;
}

export interface SendPorts {
  hasToken(): boolean;
  upload(file: File): Promise<Attachment>;
  // Whether a main window is open and answers this window.
  mainWindowAnswers(): Promise<boolean>;
  emit(event: string, payload: unknown): Promise<void>;
  newClientMsgId(): string;
  now(): number;
  // The send has started: the typing notice ends and no second send starts. While images are
  // uploaded the composer is locked; a text alone leaves it as it is, so that the line and the
  // cleared composer come in one update.
  begin(uploading: boolean): void;
}

export type SendOutcome =
  | { kind: "missingBuddy" }
  | { kind: "notLoggedIn" }
  | { kind: "nothingToSend" }
  | { kind: "sent"; line: ChatMessage }
  | { kind: "failed"; message: string | undefined }
  | { kind: "noMainWindow" };

export interface OutgoingChatMessage {
  toUserId: number;
  body: string;
  clientMsgId: string;
  attachments: Attachment[];
}

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error && error.message !== "" ? error.message : undefined;

export async function sendDraft(input: SendInput, ports: SendPorts): Promise<SendOutcome> {
  const body = input.draftText.trim();
  if (input.buddyUserId === 0) return { kind: "missingBuddy" };
  if (!ports.hasToken()) return { kind: "notLoggedIn" };
  if ((body === "" && input.pendingImages.length === 0) || input.sending) {
    return { kind: "nothingToSend" };
  }
  ports.begin(input.pendingImages.length > 0);
  const clientMsgId = ports.newClientMsgId();
  let attachments: Attachment[];
  try {
    attachments = await uploadAll(input.pendingImages, ports);
  } catch (error) {
    return { kind: "failed", message: messageOf(error) };
  }
  // Asked once the uploads are done: that is when the message is handed over.
  if (!(await ports.mainWindowAnswers())) return { kind: "noMainWindow" };
  const message: OutgoingChatMessage = {
    toUserId: input.buddyUserId,
    body,
    clientMsgId,
    attachments,
  };
  ports.emit(CHAT_SEND_EVENT, message).catch(() => undefined);
  return {
    kind: "sent",
    line: { id: clientMsgId, from: "me", body, ts: ports.now(), attachments },
  };
}

async function uploadAll(files: readonly File[], ports: SendPorts): Promise<Attachment[]> {
  const attachments: Attachment[] = [];
  for (const file of files) attachments.push(await ports.upload(file));
  return attachments;
}
