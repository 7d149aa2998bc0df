// The signed-in main window: the hub's state, its mount effects in order, and the layout.
import { type CSSProperties, useCallback, useRef, useState } from "react";

import { AddBuddyDialog, BuddyList, PendingRequestsDialog, ProfileHeader } from "../buddies";
import { acceptRequest, declineRequest, submitAddBuddy } from "./roster/requests";
import { changeDisplayName, switchLanguage } from "./ownProfile/profileSettings";
import { pickDefaultAvatar, uploadAvatar } from "./ownProfile/ownAvatar";
import { APP_NAME, IsolatedText, palette, useAudioUnlock, withEmojiFont } from "../foundation";
import type { Buddy } from "../service";
import { ReauthDialog } from "./ReauthDialog";
import { submitReauth } from "./reauth";
import { useAttentionReset } from "./useAttentionReset";
import { useAuthRequiredListener } from "./useAuthRequiredListener";
import { useErrorRetranslation } from "./useErrorRetranslation";
import { useEventBridge } from "./useEventBridge";
import { useGrowthWatchers } from "./useGrowthWatchers";
import { useMainWindowState } from "./useMainWindowState";
import { useStartup } from "./useStartup";
import { openChat, openStartGroupChat } from "./windowOpeners";
import { asText } from "../contract";

const windowStyle: CSSProperties = {
  position: "fixed",
  top: 0,
  right: 0,
  bottom: 0,
  left: 0,
  width: "100%",
  height: "100%",
  padding: 14,
  display: "flex",
  flexDirection: "column",
  gap: 10,
  fontFamily: withEmojiFont("system-ui"),
  background: palette.page,
  boxSizing: "border-box",
};

const toastStyle: CSSProperties = {
  position: "absolute",
  right: 12,
  bottom: 12,
  padding: "8px 12px",
  borderRadius: 999,
  border: `1px solid ${palette.line}`,
  background: `linear-gradient(${palette.white}, ${palette.panelShade})`,
  boxShadow: "0 6px 20px rgba(0,0,0,0.12)",
  color: palette.darkText,
  fontWeight: 600,
};

const bannerStyle: CSSProperties = {
  whiteSpace: "pre-wrap",
  background: palette.errorSurface,
  border: `1px solid ${palette.errorLine}`,
  padding: 10,
  borderRadius: 8,
  marginTop: 14,
  marginBottom: 10,
};

const panelStyle: CSSProperties = {
  border: `1px solid ${palette.line}`,
  background: palette.white,
  borderRadius: 10,
  padding: 10,
  flexGrow: 1,
  minHeight: 0,
  overflow: "hidden",
};

export interface MainWindowProps {
  // Clears the session token; the sign-in screen takes the window's place.
  onLogout(): void;
}

// Signing in again as another account makes the whole view anew: nothing of the first stays.
export function MainWindow({ onLogout }: MainWindowProps) {
  const [account, setAccount] = useState(0);
  const onAccountChange = useCallback(() => setAccount((count) => count + 1), []);
  return <SignedInWindow key={account} onLogout={onLogout} onAccountChange={onAccountChange} />;
}

function SignedInWindow({
  onLogout,
  onAccountChange,
}: MainWindowProps & { onAccountChange(): void }) {
  // Set as soon as the user is signed out, so the start-up stops before the view has gone.
  const leaving = useRef(false);
  const isLeaving = useCallback(() => leaving.current, []);
  const logOut = useCallback(() => {
    leaving.current = true;
    onLogout();
  }, [onLogout]);

  const hub = useMainWindowState(logOut);
  // The effects run once, with the hub of the first render: its setters and owners last,
  // and they read later values through latest().
  const [mountHub] = useState(hub);
  const { view, set } = hub;

  useAudioUnlock();
  useAttentionReset(mountHub);
  useGrowthWatchers(mountHub, view.pending.length, view.buddies.length);
  useErrorRetranslation(mountHub, view.language);
  useAuthRequiredListener(mountHub);
  useEventBridge(mountHub);
  useStartup(mountHub, isLeaving);

  // The list is the costly part of a render: its props change only with what it shows.
  const openBuddyChat = useCallback((buddy: Buddy) => openChat(mountHub, buddy), [mountHub]);

  // "…" only until the profile is loaded: a loaded empty name stays empty (its tile shows "U").
  const meName = view.me === null ? "…" : asText(view.me.displayName);
  const meImId = asText(view.me?.imId);

  return (
    <main style={windowStyle} data-view="MainWindow">
      <ReauthDialog
        open={view.reauthOpen}
        email={view.reauthEmail}
        password={view.reauthPassword}
        loading={view.reauthLoading}
        reason={view.reauthReason}
        error={view.reauthError}
        onEmailChange={set.setReauthEmail}
        onPasswordChange={set.setReauthPassword}
        onSubmit={() => void submitReauth(hub, { onAccountChange })}
        onLogout={hub.onLogout}
      />
      {view.toastText !== null && (
        <div style={toastStyle} role="status">
          <IsolatedText text={view.toastText} />
        </div>
      )}
      <ProfileHeader
        appName={APP_NAME}
        meName={meName}
        meImId={meImId}
        status={view.status}
        effectiveStatus={view.effectiveStatus}
        statusNote={view.statusNote}
        awayMessage={view.awayMessage}
        nowPlayingText={view.nowPlayingText}
        avatarSrc={view.avatarSrc}
        onPickAvatar={(file) => uploadAvatar(hub, file)}
        onPickDefaultAvatar={(id) => pickDefaultAvatar(hub, id)}
        onOpenPending={() => set.setPendingOpen(true)}
        pendingCount={Array.isArray(view.pending) ? view.pending.length : 0}
        onChangeStatus={(value) => hub.status.change(value)}
        onChangeDisplayName={(text) => changeDisplayName(hub, text)}
        onChangeAwayMessage={(text) => hub.status.changeAwayMessage(text)}
        onChangeNowPlaying={(text) => hub.status.changeNowPlaying(text)}
        onAddBuddy={() => set.setAddBuddyOpen(true)}
        onStartGroupChat={() => openStartGroupChat(hub)}
        onLogout={hub.onLogout}
        language={view.language}
        onChangeLanguage={(code) => switchLanguage(hub, code)}
        loading={view.loading}
      />
      {view.errorText !== null && (
        <div style={bannerStyle} role="alert">
          {view.errorText}
        </div>
      )}
      {view.loading ? (
        <div>Loading…</div>
      ) : (
        <div style={panelStyle}>
          <BuddyList
            buddies={view.buddies}
            presence={view.presence}
            query={view.query}
            onQueryChange={set.setQuery}
            onOpenChat={openBuddyChat}
            unreadCounts={view.unreadCounts}
          />
        </div>
      )}
      <AddBuddyDialog
        open={view.addBuddyOpen}
        value={view.addBuddyInput}
        onChange={set.setAddBuddyInput}
        onClose={() => {
          set.setAddBuddyOpen(false);
          set.setAddBuddyInput("");
        }}
        onSubmit={() => void submitAddBuddy(hub)}
      />
      <PendingRequestsDialog
        open={view.pendingOpen}
        pending={view.pending}
        onClose={() => set.setPendingOpen(false)}
        onAccept={(userId) => void acceptRequest(hub, userId)}
        onDecline={(userId) => void declineRequest(hub, userId)}
      />
    </main>
  );
}
