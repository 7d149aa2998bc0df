// The group chat window's listeners: messages first, then joins and leaves together.
import { type Dispatch, useEffect, useState } from "react";

import {
  currentWindow,
  type EventRecord,
  fromMainWindow,
  listenEvent,
  playSoundEffect,
} from "../foundation";
import { groupEventAction, type HeardEvent } from "./groupEventAction";
import type { GroupChatAction } from "./groupMessages";
import {
  collectListenerStops,
  GROUP_MESSAGE_EVENT,
  GROUP_PARTICIPANT_JOINED_EVENT,
  GROUP_PARTICIPANT_LEFT_EVENT,
} from "../contract";

// True once every listener is in place.
export function useGroupEvents(sessionId: string, dispatch: Dispatch<GroupChatAction>): boolean {
  const [listening, setListening] = useState(false);
  useEffect(() => {
    const listeners = collectListenerStops();
    const { keep } = listeners;
    const options = { target: currentWindow().label };
    const listen = (event: HeardEvent) =>
      listenEvent(
        event,
        (record: EventRecord) => {
          // The conversation comes from the main window only.
          if (!fromMainWindow(record)) return;
          const action = groupEventAction(event, record, sessionId, Date.now());
          if (!action) return;
          dispatch(action);
          // Every message event sounds, a repeated one too.
          if (action.type === "message") void playSoundEffect("new_message").catch(() => {});
        },
        options,
      );

    void (async () => {
      try {
        keep(await listen(GROUP_MESSAGE_EVENT));
        const results = await Promise.allSettled([
          listen(GROUP_PARTICIPANT_JOINED_EVENT),
          listen(GROUP_PARTICIPANT_LEFT_EVENT),
        ]);
        for (const result of results) if (result.status === "fulfilled") keep(result.value);
        if (!listeners.stopped && results.every((result) => result.status === "fulfilled")) {
          setListening(true);
        }
      } catch (error) {
        console.error("Failed to listen for group events:", error);
      }
    })();
    return () => listeners.stopAll();
  }, [sessionId, dispatch]);
  return listening;
}
