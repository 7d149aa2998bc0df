// The start-group-chat window: pick two or more buddies and hand the choice to the main window.
import { useState } from "react";

import { closeWindow, currentWindow, useTranslator } from "../foundation";
import { BuddyPickerList } from "./BuddyPickerList";
import { canCreateGroup, toggleBuddySelection } from "./buddySelection";
import { selectionStatusText, textOr } from "./groupText";
import {
  buttonRowStyle,
  cancelStyle,
  createStyle,
  emptyStyle,
  errorStyle,
  headingStyle,
  infoStyle,
  loadingStyle,
  pickerStyle,
  statusStyle,
} from "./pickerStyles";
import { useBuddyList } from "./useBuddyList";
import { useCreateGroupChat } from "./useCreateGroupChat";

function cancelStartGroupChat(): void {
  closeWindow(currentWindow()).catch(() => undefined);
}

export function StartGroupChatWindow() {
  const t = useTranslator();
  const { buddies, loading } = useBuddyList();
  const [selectedUserIds, setSelectedUserIds] = useState<number[]>([]);
  const { creating, createError, create } = useCreateGroupChat(selectedUserIds);
  const createEnabled = canCreateGroup(selectedUserIds, creating);

  if (loading) {
    return (
      <main data-view="StartGroupChatWindow" style={loadingStyle}>
        Loading...
      </main>
    );
  }
  return (
    <main data-view="StartGroupChatWindow" style={pickerStyle}>
      <h1 style={headingStyle}>{textOr(t, "groupChat.startTitle", "Start Group Chat")}</h1>
      <div style={infoStyle}>
        {"\u{1F4AC} "}
        <strong>{t("groupChat.infoLabel")}</strong> {t("groupChat.infoDescription")}
      </div>
      {buddies.length === 0 ? (
        <div style={emptyStyle}>
          {textOr(t, "groupChat.noOnlineBuddies", "No buddies to invite")}
        </div>
      ) : (
        <>
          <BuddyPickerList
            buddies={buddies}
            selectedUserIds={selectedUserIds}
            onToggle={(userId) => setSelectedUserIds((old) => toggleBuddySelection(old, userId))}
          />
          <div style={statusStyle} role="status">
            {selectionStatusText(t, selectedUserIds.length)}
          </div>
        </>
      )}
      {createError !== null && (
        <div style={errorStyle} role="alert">
          {createError}
        </div>
      )}
      <div style={buttonRowStyle}>
        <button type="button" style={cancelStyle} onClick={cancelStartGroupChat}>
          {textOr(t, "actions.cancel", "Cancel")}
        </button>
        <button
          type="button"
          style={createStyle(createEnabled)}
          disabled={!createEnabled}
          onClick={() => void create()}
        >
          {textOr(t, "groupChat.create", "Create")}
        </button>
      </div>
    </main>
  );
}
