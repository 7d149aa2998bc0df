// The service's HTTPS interface: one thin operation per request.
import { httpBase } from "./config";
import { authorisedFetch, readErrorBody } from "./request";
import { serviceFetch } from "./serviceFetch";
import { setToken } from "./token";

export interface LoginReply {
  token: string;
}

export interface OwnProfile {
  userId: number;
  displayName: string;
  imId: string;
}

export interface Buddy {
  userId: number;
  displayName: string;
  imId: string;
}

export interface PendingRequest {
  userId: number;
  displayName: string;
  imId: string;
}

export interface PresenceEntry {
  userId: number;
  state: string;
  note: string;
  nowPlaying: string;
  avatarVersion: number;
  device: string;
}

export interface Attachment {
  id: string;
  mime: string;
  filename: string;
  sha256: string;
}

export interface SendMessageResult {
  msgId: string;
  timestamp: number;
}

export interface ServerHistoryMessage {
  id: string;
  fromUserId: number;
  body: string;
  tsUnix: number;
  attachments: Attachment[];
}

export interface MessageHistoryReply {
  messages: ServerHistoryMessage[];
}

export interface UnreadCountsReply {
  unreadCounts: Record<string, number>;
}

export interface DefaultAvatarItem {
  id: string;
  name: string;
  url: string;
}

export function serviceUrl(path: string): string {
  return `${httpBase()}${path}`;
}

// The id is one path component, encoded.
export function attachmentPath(id: string): string {
  return `/attachments/${encodeURIComponent(id)}`;
}

export function attachmentUrl(id: string): string {
  return serviceUrl(attachmentPath(id));
}

function serviceOrigin(): string | undefined {
  try {
    return new URL(httpBase()).origin;
  } catch {
    return undefined;
  }
}

// Whether an address lies on the service's own origin, so the token may go with it.
export function isOwnServiceUrl(url: string): boolean {
  const own = serviceOrigin();
  if (own === undefined) return false;
  try {
    return new URL(url).origin === own;
  } catch {
    return false;
  }
}

// The address of a default avatar's thumbnail, or undefined when the path would leave the
// service's origin (or could be read as an address of another host).
export function thumbnailUrl(path: string): string | undefined {
  if (!path.startsWith("/") || path.startsWith("//") || path.startsWith("/\\")) return undefined;
  const url = serviceUrl(path);
  return isOwnServiceUrl(url) ? url : undefined;
}

const JSON_HEADERS = { "Content-Type": "application/json" };

function tokenOf(reply: unknown): string {
  const token: unknown =
    typeof reply === "object" && reply !== null ? (reply as Record<string, unknown>).token : null;
  if (typeof token !== "string" || token === "") {
    throw new Error("The service's reply held no session token.");
  }
  return token;
}

// Sign-in and account creation: no token sent, a 401 is an ordinary failure with the service's text.
async function signIn(path: string, body: Record<string, string>): Promise<string> {
  const reply = await serviceFetch(serviceUrl(path), {
    method: "POST",
    headers: JSON_HEADERS,
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(await readErrorBody(reply));
  const token = tokenOf(await reply.json());
  setToken(token);
  return token;
}

export function login(email: string, password: string): Promise<string> {
  return signIn("/auth/login", { email, password });
}

export function registerInviteOnly(
  email: string,
  password: string,
  displayName: string,
  inviteCode: string,
): Promise<string> {
  return signIn("/auth/register", { email, password, displayName, inviteCode });
}

async function getJson<T>(path: string): Promise<T> {
  return (await (await authorisedFetch(path)).json()) as T;
}

async function sendJson(method: "POST" | "PUT", path: string, body: unknown): Promise<Response> {
  return authorisedFetch(path, { method, body: { json: body } });
}

export function getMe(): Promise<OwnProfile> {
  return getJson<OwnProfile>("/me");
}

export async function updateMe(displayName: string): Promise<void> {
  await sendJson("PUT", "/me", { displayName });
}

export function listBuddies(): Promise<Buddy[]> {
  return getJson<Buddy[]>("/buddies");
}

export function listPending(): Promise<PendingRequest[]> {
  return getJson<PendingRequest[]>("/buddies/pending");
}

export async function requestBuddy(imId: string): Promise<void> {
  await sendJson("POST", "/buddies/request", { imId });
}

export async function acceptBuddy(fromUserId: number): Promise<void> {
  await sendJson("POST", "/buddies/accept", { fromUserId });
}

export async function declineBuddy(fromUserId: number): Promise<void> {
  await sendJson("POST", "/buddies/decline", { fromUserId });
}

export function getAllPresence(): Promise<PresenceEntry[]> {
  return getJson<PresenceEntry[]>("/presence/all");
}

export async function sendMessage(
  toUserId: number,
  body: string,
  attachments: Attachment[] = [],
): Promise<SendMessageResult> {
  const reply = await sendJson("POST", "/messages", { toUserId, body, attachments });
  return (await reply.json()) as SendMessageResult;
}

export function getMessageHistory(
  buddyId: number,
  since?: string | number,
  limit?: number,
  before?: string | number,
): Promise<MessageHistoryReply> {
  const query = new URLSearchParams({ buddyId: String(buddyId) });
  if (since !== undefined && since !== "") query.append("since", String(since));
  if (limit !== undefined && limit !== 0) query.append("limit", String(limit));
  if (before !== undefined && before !== "") query.append("before", String(before));
  return getJson<MessageHistoryReply>(`/messages/history?${query.toString()}`);
}

export function getUnreadCounts(): Promise<UnreadCountsReply> {
  return getJson<UnreadCountsReply>("/messages/unread-counts");
}

export async function markAsRead(buddyId: number): Promise<unknown> {
  const reply = await sendJson("POST", "/messages/mark-read", { buddyId });
  return (await reply.json()) as unknown;
}

export async function uploadAttachment(file: File): Promise<Attachment> {
  const form = new FormData();
  form.append("file", file, file.name);
  const reply = await authorisedFetch("/attachments", {
    method: "POST",
    body: { form },
    exchange: "upload",
  });
  return (await reply.json()) as Attachment;
}

// The picture's bytes with their media type; a new version makes a new address.
export async function fetchUserAvatar(userId: number, avatarVersion?: unknown): Promise<Blob> {
  const asNumber = Number(avatarVersion);
  const version = Number.isNaN(asNumber) ? 0 : asNumber;
  const path = `/users/${userId}/avatar`;
  const reply = await authorisedFetch(version > 0 ? `${path}?v=${version}` : path, {
    cache: "no-store",
    exchange: "download",
    announcedPath: path,
  });
  return reply.blob();
}

export async function uploadMyAvatar(file: Blob): Promise<unknown> {
  const reply = await authorisedFetch("/me/avatar", {
    method: "PUT",
    body: { bytes: file, type: file.type || "application/octet-stream" },
    exchange: "upload",
  });
  return (await reply.json()) as unknown;
}

export async function listDefaultAvatars(): Promise<DefaultAvatarItem[]> {
  const reply = await getJson<unknown>("/avatars/defaults");
  const items: unknown =
    typeof reply === "object" && reply !== null ? (reply as Record<string, unknown>).items : null;
  return Array.isArray(items) ? (items as DefaultAvatarItem[]) : [];
}

export async function setDefaultAvatar(id: string): Promise<unknown> {
  const reply = await sendJson("PUT", "/me/avatar/default", { id });
  return (await reply.json()) as unknown;
}
