// The banner that says the buddy is offline, away or busy.
import { isolate, IsolatedText, useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { LinkifiedText } from "./LinkifiedText";

const BANNER_STATES = new Set(["offline", "away", "busy"]);

interface PresenceBannerProps {
  name: string;
  state: string;
  note: string;
  nowPlaying: string;
}

// Shown while the buddy is offline, away or busy.
export function PresenceBanner({ name, state, note, nowPlaying }: PresenceBannerProps) {
  const t = useTranslator();
  if (!BANNER_STATES.has(state)) return null;
  const stateText = t(`buddies.status.${state}`, { defaultValue: state }) || state;
  const playingInstead = state === "away" && note.trim() === "" && nowPlaying.trim() !== "";
  return (
    <div style={styles.presenceBanner(state === "offline")} role="status" data-testid="presence">
      <span style={styles.bannerState}>
        <IsolatedText text={t("chat.buddyIsState", { name: isolate(name), state: stateText })} />
      </span>{" "}
      <span style={styles.bannerDetail}>
        {playingInstead ? (
          <>
            {"♪ "}
            <bdi>
              <LinkifiedText text={nowPlaying} />
            </bdi>
          </>
        ) : (
          <bdi>
            <LinkifiedText text={note} />
          </bdi>
        )}
      </span>
    </div>
  );
}
