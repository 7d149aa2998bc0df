// The window's parameters, from its page address.
import { getQueryParam, isUserId } from "../contract";

// A user id reaches a window label, so only a positive safe integer counts; anything else is 0.
export function parseUserId(text: string): number {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return 0;
  const id = Number(trimmed);
  return isUserId(id) ? id : 0;
}

export interface ChatParams {
  buddyImId: string;
  buddyName: string;
  buddyUserId: number;
  myName: string;
}

export function readChatParams(search: string = location.search): ChatParams {
  return {
    buddyImId: getQueryParam("buddy", search),
    buddyName: getQueryParam("name", search),
    buddyUserId: parseUserId(getQueryParam("uid", search)),
    myName: getQueryParam("myName", search),
  };
}
