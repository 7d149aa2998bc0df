// The three bars above a group chat's lines: name and Leave, who is in, and the notice.
import { IsolatedText, useTranslator } from "../foundation";
import type { GroupParticipant } from "./groupMessages";
import {
  countStyle,
  groupNameStyle,
  headerStyle,
  leaveStyle,
  noticeStyle,
  participantsStyle,
} from "./groupStyles";
import { participantCountText, participantNamesText, textOr } from "./groupText";

interface GroupHeaderProps {
  groupName: string;
  participants: readonly GroupParticipant[];
  onLeave(): void;
}

export function GroupHeader({ groupName, participants, onLeave }: GroupHeaderProps) {
  const t = useTranslator();
  return (
    <>
      <header style={headerStyle}>
        <div>
          <h1 style={groupNameStyle}>
            <bdi>{groupName}</bdi>
          </h1>
          <div style={countStyle}>{participantCountText(participants.length)}</div>
        </div>
        <button type="button" style={leaveStyle} onClick={onLeave}>
          {textOr(t, "actions.leave", "Leave")}
        </button>
      </header>
      <div style={participantsStyle} data-part="participants">
        <strong>In chat:</strong>{" "}
        <IsolatedText text={participantNamesText(participants.map((p) => p.name))} />
      </div>
      <div style={noticeStyle}>
        {"\u{1F4AC} "}
        <strong>Group chat</strong>
        {" \u2013 Active until everyone leaves. History saved."}
      </div>
    </>
  );
}
