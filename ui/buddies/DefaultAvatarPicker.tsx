// The avatar picker: the service's default avatars, and an upload of an own PNG or JPEG file.
// Its texts are fixed English.
import { type ChangeEvent, type CSSProperties, useRef } from "react";

import { palette } from "../foundation";
import type { DefaultAvatarItem } from "../service";
import { button } from "./dialogStyles";
import { TitledDialog } from "./TitledDialog";
import { asText } from "./text";
import type { Thumbnails } from "./useAvatarPicker";

export interface DefaultAvatarPickerProps {
  open: boolean;
  loading: boolean;
  errorText: string;
  items: readonly DefaultAvatarItem[];
  thumbnails: Thumbnails;
  onClose(): void;
  // Each is awaited before the picker closes.
  onPickDefault(id: string): Promise<void> | undefined;
  onPickFile(file: File): Promise<void> | undefined;
}

const lead: CSSProperties = { margin: "0 0 8px", fontSize: 13 };
const actions: CSSProperties = { display: "flex", gap: 8 };
const divider: CSSProperties = {
  border: 0,
  borderTop: `1px solid ${palette.faintLine}`,
  margin: "10px 0",
};
const error: CSSProperties = { color: palette.alertText, fontSize: 13 };
const grid: CSSProperties = {
  display: "grid",
  gridTemplateColumns: "repeat(auto-fill, minmax(96px, 1fr))",
  gap: 8,
};
const itemButton: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  alignItems: "center",
  gap: 4,
  minWidth: 0,
  padding: 6,
  borderRadius: 8,
  border: `1px solid ${palette.line}`,
  background: palette.white,
  cursor: "pointer",
};
const thumbnail: CSSProperties = { width: 80, height: 80, objectFit: "cover", borderRadius: 6 };
const placeholder: CSSProperties = {
  width: 80,
  height: 80,
  borderRadius: 6,
  background: palette.pictureTile,
  color: palette.greyText,
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
};
const itemName: CSSProperties = {
  maxWidth: "100%",
  fontSize: 12,
  whiteSpace: "nowrap",
  overflow: "hidden",
  textOverflow: "ellipsis",
};

export function DefaultAvatarPicker(props: DefaultAvatarPickerProps) {
  const { onClose } = props;
  const chooser = useRef<HTMLInputElement>(null);

  const pick = async (id: string) => {
    try {
      await props.onPickDefault(id);
    } finally {
      onClose();
    }
  };

  const chosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const file = input.files?.[0];
    // The same file can be chosen again.
    input.value = "";
    if (!file) return;
    try {
      await props.onPickFile(file);
    } finally {
      onClose();
    }
  };

  return (
    <TitledDialog open={props.open} title="Choose a profile picture" onClose={onClose}>
      <p style={lead}>Pick a default avatar or upload your own.</p>
      <div style={actions}>
        <button type="button" style={button} onClick={() => chooser.current?.click()}>
          Upload...
        </button>
        <button type="button" style={button} onClick={onClose}>
          Cancel
        </button>
        <input
          ref={chooser}
          type="file"
          accept="image/png,image/jpeg"
          style={{ display: "none" }}
          data-avatar-file=""
          onChange={(event) => void chosen(event)}
        />
      </div>
      <hr style={divider} />
      {props.loading ? (
        <div>Loading…</div>
      ) : props.errorText !== "" ? (
        <div style={error}>{props.errorText}</div>
      ) : (
        <div style={grid}>
          {props.items.map((item) => {
            const id = asText(item.id);
            const name = asText(item.name);
            const src = props.thumbnails[id];
            return (
              <button
                key={id}
                type="button"
                style={itemButton}
                title={name}
                data-avatar-id={id}
                onClick={() => void pick(id)}
              >
                {src !== undefined ? (
                  <img src={src} alt={name} style={thumbnail} />
                ) : (
                  <span style={placeholder}>…</span>
                )}
                <span style={itemName}>{name}</span>
              </button>
            );
          })}
        </div>
      )}
    </TitledDialog>
  );
}
