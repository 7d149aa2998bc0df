// The group chat window of one session: its lines, who is in, and the composer.
import { useReducer, useState } from "react";

import { EMPTY_GROUP_CHAT, groupChatReducer } from "./groupMessages";
import { GroupComposer } from "./GroupComposer";
import { GroupHeader } from "./GroupHeader";
import { GroupMessageList } from "./GroupMessageList";
import { GroupNotLoggedIn } from "./GroupNotLoggedIn";
import { errorStyle, windowStyle } from "./groupStyles";
import { leaveGroupChat } from "./leaveGroupChat";
import { useGroupEvents } from "./useGroupEvents";
import { useGroupSend } from "./useGroupSend";
import { getQueryParam } from "../contract";
import { useAudioUnlock } from "../foundation";

export const DEFAULT_GROUP_NAME = "Group Chat";

function readWindowQuery() {
  return {
    sessionId: getQueryParam("sessionId"),
    groupName: getQueryParam("name") || DEFAULT_GROUP_NAME,
  };
}

export function GroupChatWindow() {
  const [{ sessionId, groupName }] = useState(readWindowQuery);
  const [{ groupMessages, participants }, dispatch] = useReducer(
    groupChatReducer,
    EMPTY_GROUP_CHAT,
  );
  useAudioUnlock();
  const listening = useGroupEvents(sessionId, dispatch);
  const send = useGroupSend(sessionId);

  if (!send.loggedIn) return <GroupNotLoggedIn />;
  return (
    <main data-view="GroupChatWindow" data-listening={listening} style={windowStyle}>
      <GroupHeader
        groupName={groupName}
        participants={participants}
        onLeave={() => leaveGroupChat(sessionId)}
      />
      <GroupMessageList lines={groupMessages} />
      {send.groupErrorText ? (
        <div style={errorStyle} role="alert">
          {send.groupErrorText}
        </div>
      ) : null}
      <GroupComposer send={send} />
    </main>
  );
}
