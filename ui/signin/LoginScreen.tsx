import { type FormEvent, useCallback, useState } from "react";

import { APP_NAME, LOGO_URL, useTranslator } from "../foundation";
import { LoginAvatar } from "./LoginAvatar";
import {
  canSubmit,
  EMPTY_FIELDS,
  type LoginFields,
  type LoginHandlers,
  type LoginMode,
  otherMode,
  submitLabelKey,
  submitLoginForm,
  switchLabelKey,
  titleKey,
} from "./loginForm";
import { loginStyles as styles } from "./loginStyles";
import { storeLastEmail } from "./rememberedLogin";
import { useRememberedLogin } from "./useRememberedLogin";

export type LoginScreenProps = LoginHandlers;

export function LoginScreen({ onLogin, onRegister }: LoginScreenProps) {
  const t = useTranslator();
  const [mode, setMode] = useState<LoginMode>("login");
  const [fields, setFields] = useState<LoginFields>(EMPTY_FIELDS);
  // Finished texts: they keep their language when it changes.
  const [error, setError] = useState<string>();
  const [notice, setNotice] = useState<string>();

  // Every non-empty text of the e-mail field is remembered, typed or filled in.
  const changeEmail = useCallback((email: string) => {
    storeLastEmail(email);
    setFields((current) => ({ ...current, email }));
  }, []);
  const change = (name: Exclude<keyof LoginFields, "email">) => (value: string) =>
    setFields((current) => ({ ...current, [name]: value }));

  const { avatar, remembered, forget } = useRememberedLogin((email) => {
    if (email !== "") changeEmail(email);
    setMode("login");
  });

  // No busy state: every submission sends its own request.
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(undefined);
    const outcome = await submitLoginForm(mode, fields, { onLogin, onRegister });
    if ("notice" in outcome) setNotice(outcome.notice);
    if ("error" in outcome) setError(outcome.error);
  };

  const forgetMe = async () => {
    await forget();
    setFields((current) => ({ ...current, email: "" }));
    setMode("register");
  };

  const enabled = canSubmit(mode, fields);
  return (
    <main data-view="LoginScreen" style={styles.page}>
      <div style={styles.column}>
        <img src={LOGO_URL} alt={APP_NAME} style={styles.logo} />
        <section style={styles.card}>
          <div style={styles.header}>
            <LoginAvatar src={avatar} />
            <h1 style={styles.title}>{t(titleKey(mode, remembered))}</h1>
          </div>
          <form autoComplete="off" style={styles.form} onSubmit={(event) => void submit(event)}>
            <Field
              type="email"
              value={fields.email}
              onChange={changeEmail}
              label={t("auth.email")}
            />
            <Field
              type="password"
              value={fields.password}
              onChange={change("password")}
              label={t("auth.password")}
            />
            {mode === "register" && (
              <>
                <Field
                  value={fields.displayName}
                  onChange={change("displayName")}
                  label={t("auth.displayName")}
                />
                <Field
                  value={fields.inviteCode}
                  onChange={change("inviteCode")}
                  label={t("auth.inviteCode")}
                />
              </>
            )}
            {error !== undefined && (
              <div role="alert" style={styles.error}>
                {error}
              </div>
            )}
            {notice !== undefined && (
              <div role="status" style={styles.notice}>
                {notice}
              </div>
            )}
            <button
              type="submit"
              disabled={!enabled}
              style={{ ...styles.submit, ...(enabled ? {} : { opacity: 0.6, cursor: "default" }) }}
            >
              {t(submitLabelKey(mode))}
            </button>
          </form>
          {remembered ? (
            <div style={styles.forgetRow}>
              <button type="button" style={styles.forgetMe} onClick={() => void forgetMe()}>
                {t("auth.forgetMe")}
              </button>
            </div>
          ) : (
            <button
              type="button"
              style={styles.switchMode}
              onClick={() => setMode((current) => otherMode(current))}
            >
              {t(switchLabelKey(mode))}
            </button>
          )}
        </section>
      </div>
    </main>
  );
}

interface FieldProps {
  type?: "email" | "password" | "text";
  value: string;
  label: string;
  onChange(value: string): void;
}

function Field({ type = "text", value, label, onChange }: FieldProps) {
  return (
    <input
      type={type}
      // The text typed sets the field's direction; a password's dots have none.
      dir={type === "password" ? undefined : "auto"}
      value={value}
      placeholder={label}
      aria-label={label}
      autoComplete="off"
      style={styles.field}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
