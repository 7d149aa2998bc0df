// The composer's draft and the sending of it, with the session's signed-in state.
import { type KeyboardEvent, useCallback, useRef, useState } from "react";

import { useTranslator } from "../foundation";
import { canSendGroup, composerKeyAction, planGroupSend } from "./groupComposer";
import {
  draftAfterFailedSend,
  emitToMainWindowHeard,
  GROUP_SEND_EVENT,
  type GroupSendPayload,
  newClientMsgId,
} from "../contract";
import { hasSessionToken } from "../service";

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
    // Only the main window sends the message: one that it did not take was not sent.
    const failure = await emitToMainWindowHeard(GROUP_SEND_EVENT, payload).then(
      (taken) => (taken ? undefined : ""),
      (error: unknown) => (error instanceof Error ? error.message : ""),
    );
    if (failure !== undefined) {
      // Say so, and give the text back.
      setGroupErrorText(failure || t("chat.sendFailed"));
      setDraftText((current) => draftAfterFailedSend(current, typed));
    }
    sendingRef.current = false;
    setSending(false);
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
