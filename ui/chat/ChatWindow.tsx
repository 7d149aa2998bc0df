// The chat window with one buddy: the header, the conversation and the composer.
import { useState } from "react";

import { isolate, IsolatedText, useTranslator } from "../foundation";
import { ChatHeader } from "./ChatHeader";
import { CHAT_CSS, styles } from "./chatStyles";
import { ComposerInput } from "./ComposerInput";
import { ComposerTools } from "./ComposerTools";
import { ConversationView } from "./ConversationView";
import { type ChatMessage, insertChatLine } from "./messages";
import { buildPickerEmojis } from "./pickerEmojis";
import { PresenceBanner } from "./PresenceBanner";
import { readChatParams } from "./query";
import { hasSessionToken } from "./serviceCalls";
import type { BuddyPresence } from "./session";
import { useAttachmentImages } from "./useAttachmentImages";
import { useBuddyAvatar } from "./useBuddyAvatar";
import { useBuddyTyping } from "./useBuddyTyping";
import { useChatEvents } from "./useChatEvents";
import { useChatLines } from "./useChatLines";
import { useComposer } from "./useComposer";
import { useNudges } from "./useNudges";
import { useTypingNotice } from "./useTypingNotice";

const ONLINE: BuddyPresence = { state: "online", note: "", nowPlaying: "", avatarVersion: 0 };

// The one-to-one chat window: its buddy comes from the page address, everything else from the
// main window's events.
export function ChatWindow() {
  const t = useTranslator();
  const [{ buddyImId, buddyName, buddyUserId, myName }] = useState(readChatParams);
  const [pickerEmojis] = useState(() => buildPickerEmojis());
  const [loggedIn, setLoggedIn] = useState(hasSessionToken);
  const [chatErrorText, setChatErrorText] = useState<string>();
  const [presence, setPresence] = useState(ONLINE);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [listening, setListening] = useState(false);

  const { lines, change } = useChatLines();
  const addLine = (line: ChatMessage) => change((current) => insertChatLine(current, line));
  const imageUrls = useAttachmentImages(lines);
  const avatarUrl = useBuddyAvatar(buddyUserId, presence.avatarVersion);
  const [buddyTyping, typingIndicator] = useBuddyTyping();
  const typing = useTypingNotice(buddyUserId);
  const nudges = useNudges({ buddyUserId, buddyName, setError: setChatErrorText, addLine });
  const composer = useComposer({
    buddyUserId,
    loggedIn,
    typing,
    setLoggedIn,
    setError: setChatErrorText,
    addLine,
  });

  useChatEvents({
    buddyUserId,
    buddyName,
    change,
    typing,
    typingIndicator,
    receiveNudge: nudges.receiveNudge,
    setLoggedIn,
    setPresence,
    setError: setChatErrorText,
    setListening,
  });

  const shownName = buddyName || t("chat.buddyFallback");
  return (
    <main
      data-view="ChatWindow"
      data-listening={listening ? "true" : undefined}
      className={nudges.shaking ? "shake" : undefined}
      style={styles.root}
    >
      <style>{CHAT_CSS}</style>
      <ChatHeader
        name={shownName}
        imId={buddyImId}
        state={presence.state}
        nowPlaying={presence.nowPlaying}
        avatarUrl={avatarUrl}
      />
      {nudges.toastText !== undefined && (
        <div style={styles.toast} role="status" data-testid="nudge-toast">
          <IsolatedText text={nudges.toastText} />
        </div>
      )}
      <PresenceBanner
        name={shownName}
        state={presence.state}
        note={presence.note}
        nowPlaying={presence.nowPlaying}
      />
      {chatErrorText !== undefined && (
        <div style={styles.errorLine} role="alert">
          {chatErrorText}
        </div>
      )}
      {!loggedIn && <div style={styles.loggedOutBanner}>{t("chat.bannerNotLoggedIn")}</div>}
      <ConversationView lines={lines} myName={myName} buddyName={buddyName} imageUrls={imageUrls} />
      <div style={styles.typingRow} aria-live="polite" data-testid="typing-row">
        {buddyTyping && <IsolatedText text={t("chat.typing", { name: isolate(shownName) })} />}
      </div>
      <ComposerTools
        pendingImages={composer.pendingImages}
        sending={composer.sending}
        loggedIn={loggedIn}
        shaking={nudges.shaking}
        pickerEmojis={pickerEmojis}
        pickerOpen={pickerOpen}
        onFiles={composer.addImageFiles}
        onRemoveImage={composer.removeImage}
        onNudge={nudges.sendNudge}
        onTogglePicker={() => setPickerOpen((open) => !open)}
        onPickEmoji={(emoji) => {
          composer.appendEmoji(emoji);
          setPickerOpen(false);
        }}
        onClosePicker={() => setPickerOpen(false)}
      />
      <ComposerInput
        draftText={composer.draftText}
        sending={composer.sending}
        loggedIn={loggedIn}
        canSend={composer.canSend}
        buddyOffline={presence.state === "offline"}
        onDraftChange={composer.changeDraft}
        onPaste={composer.handlePaste}
        onSend={() => void composer.send()}
      />
    </main>
  );
}
