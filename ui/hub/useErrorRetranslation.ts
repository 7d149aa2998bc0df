// On a language change the banner and the re-authentication error are built again from their
// kept causes.
import { useEffect, useRef } from "react";

import type { Language } from "../foundation";
import type { MainWindowHub } from "../hubCore";

export function useErrorRetranslation(hub: MainWindowHub, language: Language): void {
  const shown = useRef(language);
  useEffect(() => {
    if (shown.current === language) return;
    shown.current = language;
    hub.notices.retranslate();
    hub.reauth.retranslateError();
  }, [hub, language]);
}
