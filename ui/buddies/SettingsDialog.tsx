// The settings dialog: display name, away message and language. Its fields start from the
// current values each time it opens.
import { type CSSProperties, useState } from "react";

import {
  FLAG_DA_IMAGE,
  FLAG_EN_IMAGE,
  palette,
  type Translate,
  useTranslator,
} from "../foundation";
import { primaryButton } from "./dialogStyles";
import { TitledDialog } from "./TitledDialog";

export interface SettingsDialogProps {
  open: boolean;
  onClose(): void;
  meName: string;
  awayMessage: string;
  language: string;
  onChangeDisplayName(text: string): void;
  onChangeAwayMessage(text: string): void;
  onChangeLanguage(code: string): void;
}

// The text of the key, or the fixed English one when that text is empty.
export const textOr = (t: Translate, key: string, english: string): string => t(key) || english;

const LANGUAGES = [
  { code: "en", image: FLAG_EN_IMAGE, alt: "EU" },
  { code: "da", image: FLAG_DA_IMAGE, alt: "DK" },
] as const;

const section: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 4,
  marginBottom: 12,
};
const labelled: CSSProperties = { display: "flex", flexDirection: "column", gap: 4 };
const label: CSSProperties = { fontSize: 12, fontWeight: 600, color: palette.labelText };
const field: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  padding: "6px 8px",
  borderRadius: 6,
  border: `1px solid ${palette.line}`,
};
const hint: CSSProperties = { fontSize: 11, color: palette.softHintText };
const flags: CSSProperties = { display: "flex", gap: 8 };
const flagButton = (current: boolean): CSSProperties => ({
  padding: 4,
  borderRadius: 6,
  cursor: "pointer",
  border: current ? `2px solid ${palette.accent}` : `2px solid ${palette.line}`,
  background: current ? palette.selected : palette.white,
});
const flagImage: CSSProperties = { width: 32, height: 20, display: "block", objectFit: "cover" };
const footer: CSSProperties = { display: "flex", justifyContent: "flex-end" };

export function SettingsDialog(props: SettingsDialogProps) {
  const t = useTranslator();
  return (
    <TitledDialog
      open={props.open}
      title={textOr(t, "settings.title", "Settings")}
      onClose={props.onClose}
    >
      <SettingsFields {...props} t={t} />
    </TitledDialog>
  );
}

function SettingsFields(props: SettingsDialogProps & { t: Translate }) {
  const { t } = props;
  const [name, setName] = useState(props.meName);
  const [away, setAway] = useState(props.awayMessage);

  const leaveName = () => {
    const text = name.trim();
    if (text !== "" && text !== props.meName) props.onChangeDisplayName(text);
  };

  return (
    <>
      <label style={section}>
        <span style={label}>{textOr(t, "settings.displayName", "Display Name")}</span>
        <input
          dir="auto"
          style={field}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onBlur={leaveName}
        />
      </label>
      <div style={section}>
        <label style={labelled}>
          <span style={label}>{textOr(t, "settings.awayMessage", "Away Message")}</span>
          <input
            dir="auto"
            style={field}
            value={away}
            placeholder={textOr(
              t,
              "settings.awayMessagePlaceholder",
              "Set a custom away message...",
            )}
            onChange={(event) => setAway(event.target.value)}
            onBlur={() => props.onChangeAwayMessage(away.trim())}
          />
        </label>
        <span style={hint}>
          {textOr(
            t,
            "settings.awayMessageHint",
            'This message will be shown when your status is "Away"',
          )}
        </span>
      </div>
      <div style={section}>
        <span style={label}>{textOr(t, "settings.language", "Language")}</span>
        <div style={flags}>
          {LANGUAGES.map(({ code, image, alt }) => (
            <button
              key={code}
              type="button"
              style={flagButton(props.language === code)}
              aria-pressed={props.language === code}
              data-language={code}
              onClick={() => props.onChangeLanguage(code)}
            >
              <img src={image} alt={alt} style={flagImage} />
            </button>
          ))}
        </div>
      </div>
      <div style={footer}>
        <button type="button" style={primaryButton} onClick={props.onClose}>
          {textOr(t, "common.done", "Done")}
        </button>
      </div>
    </>
  );
}
