// The composer's draft and the sending of it, with the session's signed-in state.
import { type KeyboardEvent, useCallback, useRef, useState } from "react";

import { emitToAllWindows, useTranslator } from "../foundation";
import { canSendGroup, composerKeyAction, planGroupSend } from "./groupComposer";
import {
  draftAfterFailedSend,
  GROUP_SEND_EVENT,
  type GroupSendPayload,
  hasSessionToken,
  newClientMsgId,
} from "../contract";

export interface GroupSend {
  loggedIn: boolean;
  draftText: string;
  setDraftText(text: string): void;
  sending: boolean;
  groupErrorText: string | null;
  canSend: boolean;
  sendGroupMessage(): Promise<void>;
  handleGroupComposerKeyDown(event: KeyboardEvent<HTMLTextAreaElement>): void;
}

export function useGroupSend(sessionId: string): GroupSend {
  const t = useTranslator();
  const [loggedIn, setLoggedIn] = useState(hasSessionToken);
  const [draftText, setDraftText] = useState("");
  const [sending, setSending] = useState(false);
  const [groupErrorText, setGroupErrorText] = useState<string | null>(null);
  // Mirror of `sending` for a second Enter that comes before the view has redrawn.
  const sendingRef = useRef(false);
  const canSend = canSendGroup(loggedIn, sending, draftText);

  const sendGroupMessage = useCallback(async () => {
    setGroupErrorText(null);
    const plan = planGroupSend(draftText, sendingRef.current, hasSessionToken());
    if (plan.kind === "signedOut") setLoggedIn(false);
    if (plan.kind !== "send") return;
    sendingRef.current = true;
    setSending(true);
    const payload: GroupSendPayload = { sessionId, body: plan.body, clientMsgId: newClientMsgId() };
    const typed = draftText;
    setDraftText("");
    try {
      await emitToAllWindows(GROUP_SEND_EVENT, payload);
    } catch (error) {
      // Nothing was handed over: say so, and give the text back.
      const message = error instanceof Error && error.message ? error.message : "";
      setGroupErrorText(message || t("chat.sendFailed"));
      setDraftText((current) => draftAfterFailedSend(current, typed));
    } finally {
      sendingRef.current = false;
      setSending(false);
    }
  }, [draftText, sessionId, t]);

  const handleGroupComposerKeyDown = useCallback(
    (event: KeyboardEvent<HTMLTextAreaElement>) => {
      const action = composerKeyAction(
        {
          key: event.key,
          shiftKey: event.shiftKey,
          isComposing: event.nativeEvent.isComposing,
          keyCode: event.keyCode,
        },
        canSend,
      );
      if (action === "default") return;
      event.preventDefault();
      if (action === "send") void sendGroupMessage();
    },
    [canSend, sendGroupMessage],
  );

  return {
    loggedIn,
    draftText,
    setDraftText,
    sending,
    groupErrorText,
    canSend,
    sendGroupMessage,
    handleGroupComposerKeyDown,
  };
}
