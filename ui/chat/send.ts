// Sending the composer's draft: images are uploaded one after the other, then the message goes
// to the main window, which sends it to the service. Nothing is sent when an upload fails.
import type { Attachment } from "./attachments";
import type { ChatMessage } from "./messages";

export interface SendInput {
  buddyUserId: number;
  draftText: string;
  pendingImages: readonly File[];
  sending: boolean;
}

export interface SendPorts {
  hasToken(): boolean;
  upload(file: File): Promise<Attachment>;
  emit(event: string, payload: unknown): Promise<void>;
  newClientMsgId(): string;
  now(): number;
  // The send has started: the typing notice ends and the composer is locked.
  begin(): void;
}

export type SendOutcome =
  | { kind: "missingBuddy" }
  | { kind: "notLoggedIn" }
  | { kind: "nothingToSend" }
  | { kind: "sent"; line: ChatMessage }
  | { kind: "failed"; message: string | undefined };

export interface OutgoingChatMessage {
  toUserId: number;
  body: string;
  clientMsgId: string;
  attachments: Attachment[];
}

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error && error.message !== "" ? error.message : undefined;

// Without images nothing is awaited: the outcome comes back at once, so that the window draws
// the sent line in the same update that clears the composer.
export function sendDraft(input: SendInput, ports: SendPorts): SendOutcome | Promise<SendOutcome> {
  const body = input.draftText.trim();
  if (input.buddyUserId === 0) return { kind: "missingBuddy" };
  if (!ports.hasToken()) return { kind: "notLoggedIn" };
  if ((body === "" && input.pendingImages.length === 0) || input.sending) {
    return { kind: "nothingToSend" };
  }
  ports.begin();
  const clientMsgId = ports.newClientMsgId();
  const handOver = (attachments: Attachment[]): SendOutcome => {
    const message: OutgoingChatMessage = {
      toUserId: input.buddyUserId,
      body,
      clientMsgId,
      attachments,
    };
    ports.emit("chat:send", message).catch(() => undefined);
    return {
      kind: "sent",
      line: { id: clientMsgId, from: "me", body, ts: ports.now(), attachments },
    };
  };
  if (input.pendingImages.length === 0) return handOver([]);
  return uploadAll(input.pendingImages, ports).then(handOver, (error: unknown): SendOutcome => ({
    kind: "failed",
    message: messageOf(error),
  }));
}

async function uploadAll(files: readonly File[], ports: SendPorts): Promise<Attachment[]> {
  const attachments: Attachment[] = [];
  for (const file of files) attachments.push(await ports.upload(file));
  return attachments;
}
