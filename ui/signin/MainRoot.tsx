import { type ComponentType, useCallback, useEffect, useState } from "react";

import { currentWindow, importSharedEntryLazily } from "../foundation";
import { LoginScreen } from "./LoginScreen";
import { createAccount, logInAndRemember } from "./signIn";
import { clearToken, getToken } from "../service";

export interface SignedInViewProps {
  // Clears the token and shows the sign-in screen again.
  onLogout(): void;
}

export type SignedInView = ComponentType<SignedInViewProps>;

// The main window lives in a folder this one does not import: the page's entry registers it here
// before the first render.
let registeredSignedInView: SignedInView | undefined;

export function setSignedInView(view: SignedInView | undefined): void {
  registeredSignedInView = view;
}

function PlaceholderMainWindow() {
  return <main data-view="MainWindow" />;
}

function isMainWindow(): boolean {
  try {
    return currentWindow().label === "main";
  } catch {
    return false;
  }
}

// The stored token alone decides at start; it is not checked with the service, and a token
// stored or removed by another window later does not switch this root.
export function MainRoot() {
  const [token, setToken] = useState<string | null>(() => getToken() || null);
  const [inMainWindow] = useState(isMainWindow);

  const onLogin = useCallback(async (email: string, password: string) => {
    setToken(await logInAndRemember(email, password));
  }, []);
  const onRegister = useCallback(
    async (email: string, password: string, displayName: string, inviteCode: string) => {
      setToken(await createAccount(email, password, displayName, inviteCode));
    },
    [],
  );
  const onLogout = useCallback(() => {
    clearToken();
    setToken(null);
  }, []);

  if (!token) return <LoginScreen onLogin={onLogin} onRegister={onRegister} />;
  // The main window view mounts only in the window labelled "main".
  if (!inMainWindow) return null;
  return <SignedIn onLogout={onLogout} />;
}

function SignedIn({ onLogout }: SignedInViewProps) {
  // Until the main window takes its requests from the shared entry, this keeps the lazily
  // loaded chunk in the build and in use.
  useEffect(() => {
    importSharedEntryLazily().catch(() => undefined);
  }, []);
  const View = registeredSignedInView ?? PlaceholderMainWindow;
  return <View onLogout={onLogout} />;
}
