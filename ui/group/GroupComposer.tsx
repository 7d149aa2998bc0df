// The text area and Send button of a group chat window.
import { useTranslator } from "../foundation";
import { composerStyle, sendStyle, textAreaStyle } from "./groupStyles";
import { textOr } from "./groupText";
import type { GroupSend } from "./useGroupSend";

export function GroupComposer({ send }: { send: GroupSend }) {
  const t = useTranslator();
  return (
    <div style={composerStyle}>
      <textarea
        dir="auto"
        rows={2}
        style={textAreaStyle}
        value={send.draftText}
        placeholder={textOr(t, "chat.typePlaceholder", "Type a message...")}
        onChange={(event) => send.setDraftText(event.target.value)}
        onKeyDown={send.handleGroupComposerKeyDown}
      />
      <button
        type="button"
        style={sendStyle(send.canSend)}
        disabled={!send.canSend}
        onClick={() => void send.sendGroupMessage()}
      >
        {textOr(t, "chat.send", "Send")}
      </button>
    </div>
  );
}
