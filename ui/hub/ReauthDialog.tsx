// The re-authentication dialog. Until the dialog lands it offers only the log-out while open.
import type { CSSProperties } from "react";

import { useTranslator } from "../foundation";

export interface ReauthDialogProps {
  open: boolean;
  email: string;
  password: string;
  loading: boolean;
  reason: string;
  error: string;
  onEmailChange(text: string): void;
  onPasswordChange(text: string): void;
  onSubmit(): void;
  onLogout(): void;
}

const overlay: CSSProperties = {
  position: "fixed",
  inset: 0,
  zIndex: 10000,
  background: "rgba(0,0,0,0.45)",
  display: "flex",
  alignItems: "center",
  justifyContent: "center",
  padding: 16,
};

const panel: CSSProperties = {
  width: 420,
  maxWidth: "100%",
  background: "#fff",
  borderRadius: 14,
  border: "1px solid #ddd",
  padding: 16,
};

export function ReauthDialog({ open, loading, onLogout }: ReauthDialogProps) {
  const t = useTranslator();
  if (!open) return null;
  return (
    <div style={overlay} role="dialog" aria-modal="true">
      <div style={panel}>
        <strong>{t("reauth.title")}</strong>{" "}
        <button type="button" onClick={onLogout} disabled={loading}>
          {t("common.logout")}
        </button>
      </div>
    </div>
  );
}
