// Sending the composer's draft: images are uploaded one after the other, then the message goes
// to the main window, which sends it to the service. An upload that fails sends nothing; a message
// that no main window took (it is closed, or nothing in it listens) is reported as not sent.
import type { Attachment } from "./attachments";
import type { ChatMessage } from "./messages";
import type { ChatSendPayload } from "../contract";

export interface SendInput {
  buddyUserId: number;
  draftText: string;
  pendingImages: readonly File[];
  sending: boolean;
}

export interface SendPorts {
  hasToken(): boolean;
  upload(file: File): Promise<Attachment>;
  // Hands the message to the main window: true when the main window's page was handed it.
  handOver(message: ChatSendPayload): Promise<boolean>;
  newClientMsgId(): string;
  now(): number;
  // The send has started: the typing notice ends and no second send starts. While images are
  // uploaded the composer is locked; a text alone leaves it open, and the sent text leaves the
  // field at once.
  begin(uploading: boolean): void;
}

export type SendOutcome =
  | { kind: "missingBuddy" }
  | { kind: "notLoggedIn" }
  | { kind: "nothingToSend" }
  | { kind: "sent"; line: ChatMessage }
  | { kind: "failed"; message: string | undefined }
  | { kind: "noMainWindow" };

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
  const message: ChatSendPayload = {
    toUserId: input.buddyUserId,
    body,
    clientMsgId,
    attachments,
  };
  if (!(await ports.handOver(message))) return { kind: "noMainWindow" };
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
