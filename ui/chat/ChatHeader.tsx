// The chat window's header: the buddy's picture in its presence colour, name, IM ID and what
// the buddy is playing.
import { presenceColor, useTranslator } from "../foundation";
import { styles } from "./chatStyles";
import { LinkifiedText } from "./LinkifiedText";

interface ChatHeaderProps {
  name: string;
  imId: string;
  state: string;
  nowPlaying: string;
  avatarUrl: string;
}

export function ChatHeader({ name, imId, state, nowPlaying, avatarUrl }: ChatHeaderProps) {
  const t = useTranslator();
  return (
    <header style={styles.header}>
      <div style={styles.avatar(presenceColor(state))} title={name} data-testid="buddy-avatar">
        {avatarUrl !== "" ? (
          <img src={avatarUrl} alt="" style={styles.avatarImage} />
        ) : (
          <div style={styles.avatarPlaceholder} />
        )}
      </div>
      <div style={styles.headerText}>
        <div style={styles.nameLine}>
          <bdi>{name}</bdi> <span style={styles.imId}>({imId})</span>
        </div>
        {nowPlaying.trim() !== "" && (
          <div style={styles.nowPlaying} title={nowPlaying} data-testid="now-playing">
            {`♪ ${t("chat.nowPlaying")}: `}
            <bdi>
              <LinkifiedText text={nowPlaying} />
            </bdi>
          </div>
        )}
      </div>
    </header>
  );
}
