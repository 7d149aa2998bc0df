// The drop-down of the chosen status. Its four labels are fixed English.
import type { CSSProperties } from "react";

import { palette } from "../foundation";

export const STATUS_OPTIONS = [
  { value: "auto", label: "Auto" },
  { value: "online", label: "Online" },
  { value: "away", label: "Away" },
  { value: "busy", label: "Busy" },
] as const;

export interface StatusSelectorProps {
  value: string;
  onChange(value: string): void;
}

const wrap: CSSProperties = { position: "relative", display: "inline-flex", alignItems: "center" };
const select: CSSProperties = {
  appearance: "none",
  WebkitAppearance: "none",
  fontSize: 12,
  padding: "2px 20px 2px 8px",
  borderRadius: 6,
  border: `1px solid ${palette.line}`,
  background: palette.white,
  cursor: "pointer",
};
const mark: CSSProperties = {
  position: "absolute",
  right: 6,
  fontSize: 8,
  color: palette.hintText,
  pointerEvents: "none",
};

export function StatusSelector({ value, onChange }: StatusSelectorProps) {
  return (
    <span style={wrap}>
      <select
        style={select}
        aria-label="Status"
        value={value}
        onChange={(event) => onChange(event.target.value)}
      >
        {STATUS_OPTIONS.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
      <span style={mark} aria-hidden="true">
        ▼
      </span>
    </span>
  );
}
