// The re-authentication dialog over the main window. It ends only by logging in or out: the
// overlay, the Escape key and a close button do nothing.
import { type CSSProperties, type KeyboardEvent, useRef } from "react";

import { DialogFrame, palette, useTranslator } from "../foundation";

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

const panel: CSSProperties = {
  boxSizing: "border-box",
  width: 420,
  maxWidth: "100%",
  background: palette.white,
  borderRadius: 14,
  border: `1px solid ${palette.lightGreyLine}`,
  boxShadow: "0 12px 40px rgba(0,0,0,0.25)",
  padding: 16,
  display: "flex",
  flexDirection: "column",
  gap: 10,
};
const headRow: CSSProperties = {
  display: "flex",
  alignItems: "center",
  justifyContent: "space-between",
  gap: 8,
};
const logoutButton: CSSProperties = {
  padding: "4px 10px",
  borderRadius: 8,
  border: `1px solid ${palette.lightGreyLine}`,
  background: palette.white,
  cursor: "pointer",
};
const subtitle: CSSProperties = { fontSize: 13, opacity: 0.75 };
const reasonLine: CSSProperties = { fontSize: 12, opacity: 0.6, marginTop: 2 };
const fieldLabel: CSSProperties = {
  display: "flex",
  flexDirection: "column",
  gap: 4,
  fontSize: 13,
};
const field: CSSProperties = {
  boxSizing: "border-box",
  width: "100%",
  padding: "8px 10px",
  borderRadius: 8,
  border: `1px solid ${palette.fieldGreyLine}`,
};
const errorBox: CSSProperties = {
  background: palette.errorSurface,
  border: `1px solid ${palette.errorLine}`,
  color: palette.errorText,
  borderRadius: 8,
  padding: 8,
  fontSize: 13,
};
const footer: CSSProperties = { display: "flex", justifyContent: "flex-end" };
const submitButton = (loading: boolean): CSSProperties => ({
  padding: "8px 16px",
  borderRadius: 999,
  border: "none",
  background: palette.accent,
  color: palette.white,
  fontWeight: 700,
  cursor: loading ? "default" : "pointer",
  opacity: loading ? 0.75 : 1,
});

export function ReauthDialog(props: ReauthDialogProps) {
  const { open, loading } = props;
  const t = useTranslator();
  const passwordField = useRef<HTMLInputElement>(null);
  if (!open) return null;

  const onPasswordKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    props.onSubmit();
  };
  const canSubmit = !loading && props.email.trim() !== "" && props.password !== "";

  // On top of every other dialog, with no way to close it; each opening puts the cursor into the
  // password field.
  return (
    <DialogFrame
      layer="session"
      label={t("reauth.title")}
      panelStyle={panel}
      backdropData={{ "data-view": "ReauthDialog" }}
      initialFocus={passwordField}
    >
      <div style={headRow}>
        <strong>{t("reauth.title")}</strong>
        <button type="button" style={logoutButton} onClick={props.onLogout} disabled={loading}>
          {t("common.logout")}
        </button>
      </div>
      <div>
        <div style={subtitle}>{t("reauth.subtitle")}</div>
        {props.reason !== "" && (
          <div style={reasonLine}>{t("reauth.reason", { reason: props.reason })}</div>
        )}
      </div>
      <label style={fieldLabel}>
        {t("auth.email")}
        <input
          type="email"
          dir="auto"
          style={field}
          value={props.email}
          placeholder="name@example.com"
          autoComplete="username"
          disabled={loading}
          onChange={(event) => props.onEmailChange(event.target.value)}
        />
      </label>
      <label style={fieldLabel}>
        {t("auth.password")}
        <input
          ref={passwordField}
          type="password"
          style={field}
          value={props.password}
          autoComplete="current-password"
          disabled={loading}
          onChange={(event) => props.onPasswordChange(event.target.value)}
          onKeyDown={onPasswordKey}
        />
      </label>
      {props.error !== "" && (
        <div style={errorBox} role="alert">
          {props.error}
        </div>
      )}
      <div style={footer}>
        <button
          type="button"
          style={submitButton(loading)}
          disabled={!canSubmit}
          onClick={props.onSubmit}
        >
          {loading ? t("reauth.loggingIn") : t("common.login")}
        </button>
      </div>
    </DialogFrame>
  );
}
