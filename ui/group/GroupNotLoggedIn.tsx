// Shown in a group chat window once no session token is stored.
import { useTranslator } from "../foundation";
import { notLoggedInStyle } from "./groupStyles";
import { pageNavigation } from "../contract";

export function GroupNotLoggedIn() {
  const t = useTranslator();
  return (
    <main data-view="GroupChatWindow" style={notLoggedInStyle}>
      <h1>{t("chat.notLoggedIn")}</h1>
      <button type="button" onClick={() => pageNavigation.assign("/login")}>
        {t("actions.login")}
      </button>
    </main>
  );
}
