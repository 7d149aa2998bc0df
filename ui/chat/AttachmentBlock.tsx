// One attachment of a message line: the image once fetched, else its file name.
import { isolate, IsolatedText, useTranslator } from "../foundation";
import { type Attachment, attachmentId, isImageAttachment } from "./attachments";
import { styles } from "./chatStyles";

interface AttachmentBlockProps {
  attachment: Partial<Attachment>;
  imageUrl: string | undefined;
}

export function AttachmentBlock({ attachment, imageUrl }: AttachmentBlockProps) {
  const t = useTranslator();
  const filename =
    typeof attachment.filename === "string" && attachment.filename !== ""
      ? attachment.filename
      : t("chat.attachmentFilenameFallback");
  if (!isImageAttachment(attachment)) {
    return (
      <div>
        <IsolatedText text={t("chat.attachment", { filename: isolate(filename) })} />
      </div>
    );
  }
  if (imageUrl === undefined) {
    return (
      <div style={styles.loadingImage}>
        <IsolatedText text={t("chat.loadingImage", { filename: isolate(filename) })} />
      </div>
    );
  }
  return (
    <img
      src={imageUrl}
      alt={filename}
      title={filename}
      style={styles.image}
      data-attachment-id={attachmentId(attachment)}
    />
  );
}
