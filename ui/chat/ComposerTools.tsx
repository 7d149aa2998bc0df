// The composer's tool row: attach, nudge, emoticons and the images waiting to be sent.
import { type ChangeEvent, useRef } from "react";

import { useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { EmoticonPicker } from "./EmoticonPicker";

interface ComposerToolsProps {
  pendingImages: readonly File[];
  sending: boolean;
  loggedIn: boolean;
  shaking: boolean;
  pickerEmojis: readonly string[];
  pickerOpen: boolean;
  onFiles(files: File[]): void;
  onRemoveImage(index: number): void;
  onNudge(): void;
  onTogglePicker(): void;
  onPickEmoji(emoji: string): void;
  onClosePicker(): void;
}

// The composer's first row: attach, nudge, emoticons, the images waiting to be sent.
export function ComposerTools(props: ComposerToolsProps) {
  const t = useTranslator();
  const fileInput = useRef<HTMLInputElement>(null);
  const { sending, loggedIn, shaking } = props;

  const onChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const files = [...(event.target.files ?? [])];
    event.target.value = "";
    if (files.length > 0) props.onFiles(files);
  };

  return (
    <div style={styles.composerTop}>
      <div style={styles.composerTools}>
        <input
          ref={fileInput}
          type="file"
          accept="image/*"
          multiple
          hidden
          disabled={sending}
          onChange={onChosen}
          data-testid="file-input"
        />
        <button
          type="button"
          style={styles.roundButton}
          disabled={sending || !loggedIn}
          title={t("chat.attachImage")}
          aria-label={t("chat.attachImage")}
          onClick={() => fileInput.current?.click()}
        >
          📎
        </button>
        <button
          type="button"
          style={styles.roundButton}
          disabled={sending || shaking || !loggedIn}
          title={shaking ? t("chat.nudging") : t("chat.nudge")}
          aria-label={t("chat.nudge")}
          onClick={props.onNudge}
        >
          👋
        </button>
        <EmoticonPicker
          emojis={props.pickerEmojis}
          open={props.pickerOpen}
          disabled={sending || !loggedIn}
          onToggle={props.onTogglePicker}
          onPick={props.onPickEmoji}
          onClose={props.onClosePicker}
        />
        {props.pendingImages.map((file, index) => (
          <span key={`${index}:${file.name}`} style={styles.chip} data-testid="image-chip">
            <span style={styles.chipName} title={file.name}>
              {file.name}
            </span>
            <button
              type="button"
              style={styles.chipRemove}
              title={t("chat.remove")}
              aria-label={t("chat.remove")}
              disabled={sending}
              onClick={() => props.onRemoveImage(index)}
            >
              ×
            </button>
          </span>
        ))}
      </div>
      {sending && <span style={styles.uploading}>{t("chat.uploading")}</span>}
    </div>
  );
}
