// Records the stand-in service keeps in memory and sends over the wire.

export type PresenceState = "online" | "away" | "busy" | "offline";

export interface Presence {
  state: PresenceState;
  note: string;
  nowPlaying: string;
  device: string;
}

export interface PresenceEntry extends Presence {
  userId: number;
  avatarVersion: number;
}

export interface Avatar {
  bytes: Buffer;
  mime: string;
}

export interface User {
  userId: number;
  email: string;
  passwordSalt: string;
  passwordHash: string;
  displayName: string;
  imId: string;
  avatar: Avatar | null;
  avatarVersion: number;
  presence: Presence;
}

// The public face of a user, as /buddies, /buddies/pending and /me show it.
export interface UserSummary {
  userId: number;
  displayName: string;
  imId: string;
}

export interface BuddyRequest {
  fromUserId: number;
  toUserId: number;
  tsUnix: number;
}

export interface Attachment {
  id: string;
  mime: string;
  filename: string;
  sha256: string;
}

export interface StoredAttachment {
  record: Attachment;
  bytes: Buffer;
  uploaderId: number;
  // Users who may download it: the uploader and both sides of every message that carried it.
  readers: Set<number>;
}

export interface Message {
  msgId: string;
  seq: number;
  fromUserId: number;
  toUserId: number;
  body: string;
  attachments: Attachment[];
  tsUnix: number;
  // Epoch seconds of the recipient's first MSG_ACK, or null.
  ackedAt: number | null;
  // Epoch seconds of the recipient's mark-read, or null.
  readAt: number | null;
}

export interface MessageAck {
  msgId: string;
  userId: number;
  socketId: number;
  tsUnix: number;
  // Epoch milliseconds at which the service received it.
  atMs: number;
  // False when the id names no message addressed to that user.
  valid: boolean;
}

// One request for the WebSocket upgrade on /ws, as it arrived.
export interface UpgradeAttempt {
  atMs: number;
  // False when an override refused it.
  accepted: boolean;
}

export interface GroupMessage {
  msgId: string;
  fromUserId: number;
  fromName: string;
  body: string;
  clientMsgId: string;
  tsUnix: number;
}

export interface GroupSession {
  sessionId: string;
  creatorId: number;
  // Everyone ever invited; an invited user may join (again) while the session lasts.
  invited: Set<number>;
  // Current members in joining order.
  members: number[];
  messages: GroupMessage[];
  createdAt: number;
}

export interface PushSubscription {
  userId: number;
  endpoint: string;
  p256dh: string;
  auth: string;
  deviceType: string;
  tsUnix: number;
}

export interface InviteCode {
  code: string;
  reusable: boolean;
  used: boolean;
}

// One WebSocket frame as it travels: {"type", "data"}.
export interface Frame {
  type: string;
  data: Record<string, unknown>;
}

export interface FrameLogEntry {
  seq: number;
  socketId: number;
  // Null while the socket has not said HELLO.
  userId: number | null;
  // "toClient": the service sent it; "fromClient": the socket sent it.
  dir: "toClient" | "fromClient";
  text: string;
  // The frame's type when the text is a JSON frame, else null.
  type: string | null;
  atMs: number;
}
