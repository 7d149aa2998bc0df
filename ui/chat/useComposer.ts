// The composer's draft, pasted images and the sending of them.
import { type ClipboardEvent, useEffect, useRef, useState } from "react";

import { applyEmoticons, currentWindow, useTranslator, watchPastedPictures } from "../foundation";
import { imageFilesOnly, namePastedFile, pastedImages } from "./images";
import type { ChatMessage } from "./messages";
import { sendDraft } from "./send";
import { hasSessionToken, uploadAttachment } from "./serviceCalls";
import type { TypingNotifier } from "./typing";
import {
  CHAT_SEND_EVENT,
  type ChatSendPayload,
  collectListenerStops,
  draftAfterFailedSend,
  emitHeardByMainWindow,
  newClientMsgId,
} from "../contract";

// Only the main window sends messages to the service: one that it did not take would be lost
// without a word. The host hands it to the main window's page alone, and says whether it did.
const handToMainWindow = (message: ChatSendPayload): Promise<boolean> =>
  emitHeardByMainWindow(CHAT_SEND_EVENT, message);

interface ComposerOptions {
  buddyUserId: number;
  loggedIn: boolean;
  typing: TypingNotifier;
  setLoggedIn(loggedIn: boolean): void;
  setError(text: string | undefined): void;
  addLine(line: ChatMessage): void;
}

// The draft, the images waiting to be sent, and sending them.
export function useComposer({
  buddyUserId,
  loggedIn,
  typing,
  setLoggedIn,
  setError,
  addLine,
}: ComposerOptions) {
  const t = useTranslator();
  const [draftText, setDraftText] = useState("");
  const [pendingImages, setPendingImages] = useState<File[]>([]);
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);

  const changeDraft = (text: string) => {
    setDraftText(applyEmoticons(text));
    typing.noteChange();
  };

  const addImageFiles = (files: Iterable<File>) => {
    const images = imageFilesOnly(files);
    if (images.length > 0) setPendingImages((current) => [...current, ...images]);
  };

  // A picture pasted from the system clipboard comes from the host (the web view's paste carries
  // none of it), and is taken as a pasted screenshot is, while the composer is open.
  const composerOpen = useRef(false);
  useEffect(() => {
    composerOpen.current = loggedIn && !sending;
  });
  useEffect(() => {
    const listeners = collectListenerStops();
    watchPastedPictures(currentWindow(), ({ type, bytes }) => {
      if (!composerOpen.current) return;
      const picture = namePastedFile(new File([bytes], "", { type }), Date.now());
      setPendingImages((current) => [...current, picture]);
    }).then(listeners.keep, () => undefined);
    return listeners.stopAll;
  }, []);

  const handlePaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    try {
      const images = pastedImages(event.clipboardData.items, Date.now());
      if (images === undefined) return;
      event.preventDefault();
      addImageFiles(images);
    } catch {
      // the paste goes on as usual
    }
  };

  const removeImage = (index: number) =>
    setPendingImages((current) => current.filter((_, at) => at !== index));

  // From the picker: no emoticon conversion, no typing notice.
  const appendEmoji = (emoji: string) => setDraftText((current) => current + emoji);

  const send = async () => {
    setError(undefined);
    let began = false;
    let locked = false;
    // A text alone leaves the composer open: it is cleared at once, so that what the user types
    // next, while the main window takes the message, is never wiped.
    let clearedText: string | undefined;
    const images = pendingImages;
    const outcome = await sendDraft(
      { buddyUserId, draftText, pendingImages: images, sending: sendingRef.current },
      {
        hasToken: hasSessionToken,
        upload: uploadAttachment,
        handOver: handToMainWindow,
        newClientMsgId: () => newClientMsgId(),
        now: Date.now,
        begin(uploading) {
          began = true;
          typing.stop();
          sendingRef.current = true;
          if (uploading) {
            locked = true;
            setSending(true);
          } else {
            clearedText = draftText;
            setDraftText("");
          }
        },
      },
    );
    const giveTextBack = () => {
      const sent = clearedText;
      if (sent !== undefined) setDraftText((current) => draftAfterFailedSend(current, sent));
    };
    switch (outcome.kind) {
      case "missingBuddy":
        setError(t("chat.errorMissingBuddyUid"));
        break;
      case "notLoggedIn":
        setLoggedIn(false);
        break;
      case "sent":
        addLine(outcome.line);
        if (clearedText === undefined) setDraftText("");
        // Only the images sent: any added meanwhile wait for the next message.
        setPendingImages((current) => current.filter((file) => !images.includes(file)));
        break;
      case "failed":
        setError(outcome.message ?? t("chat.sendFailed"));
        giveTextBack();
        break;
      // Nothing took the message: the text is there for another try, unless new text replaced it.
      case "noMainWindow":
        setError(t("chat.sendFailed"));
        giveTextBack();
        break;
      case "nothingToSend":
        break;
    }
    if (began) sendingRef.current = false;
    if (locked) setSending(false);
  };

  const canSend = loggedIn && !sending && (draftText.trim() !== "" || pendingImages.length > 0);

  return {
    draftText,
    pendingImages,
    sending,
    canSend,
    changeDraft,
    addImageFiles,
    handlePaste,
    removeImage,
    appendEmoji,
    send,
  };
}
