// The own picture, framed in the colour of the shown status; a click opens the avatar picker.
import type { CSSProperties } from "react";

import { palette, presenceColor } from "../foundation";

export interface AvatarTileProps {
  src: string;
  name: string;
  // The status the frame shows.
  status: string;
  onClick(): void;
}

// The first character of the trimmed name in upper case, or "U".
export function avatarLetter(name: string): string {
  const first = Array.from(name.trim())[0];
  return first === undefined ? "U" : first.toUpperCase();
}

// The effective status while the chosen one is "auto", else the chosen one.
export function shownStatus(status: string, effectiveStatus: string): string {
  return status === "auto" ? effectiveStatus : status;
}

const tile = (color: string): CSSProperties => ({
  boxSizing: "border-box",
  flexShrink: 0,
  width: 60,
  height: 60,
  padding: 0,
  borderRadius: 10,
  border: `2px solid ${color}`,
  overflow: "hidden",
  background: palette.avatarPlaceholder,
  cursor: "pointer",
});
const image: CSSProperties = {
  width: "100%",
  height: "100%",
  objectFit: "cover",
  display: "block",
};
const letter: CSSProperties = {
  width: "100%",
  height: "100%",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  background: palette.avatarPlaceholder,
  color: palette.blueText,
  fontSize: 24,
  fontWeight: 700,
};

export function AvatarTile({ src, name, status, onClick }: AvatarTileProps) {
  return (
    <button
      type="button"
      style={tile(presenceColor(status))}
      title="Click to change picture"
      data-avatar-tile=""
      onClick={onClick}
    >
      {src !== "" ? (
        <img src={src} alt="Avatar" style={image} />
      ) : (
        <span style={letter}>{avatarLetter(name)}</span>
      )}
    </button>
  );
}
