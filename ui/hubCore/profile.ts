// The user's own profile as the main window holds it: the loaded profile with its user id, and
// the avatar's tile with the object URL it may hold, released when it is replaced or the view
// goes.
import { asObject, isUserId } from "../contract";
import { revokeObjectUrl } from "../foundation";
import type { OwnProfile } from "../service";
import type { MainWindowSetters } from "./view";

// A positive safe integer, else 0.
export function ownUserIdOf(me: OwnProfile | null): number {
  const id = Number(asObject(me).userId);
  return isUserId(id) ? id : 0;
}

export interface OwnProfileStore {
  show(me: OwnProfile | null): void;
  // The loaded profile's id, 0 while none is known.
  userId(): number;
  // The tile shows the object URL; the one it held before is released.
  showAvatar(objectUrl: string): void;
  // The tile shows a data URL (the cached copy, an uploaded file); an object URL stays held.
  showPicture(dataUrl: string): void;
  // The view has gone: the object URL is released, and no avatar loaded later is shown.
  stop(): void;
  isStopped(): boolean;
  // For the tests.
  inspect(): { avatarObjectUrl: string };
}

export function createOwnProfile(
  set: Pick<MainWindowSetters, "setMe" | "setAvatarSrc">,
): OwnProfileStore {
  let userId = 0;
  let avatarObjectUrl = "";
  let stopped = false;

  function release(): void {
    if (avatarObjectUrl !== "") revokeObjectUrl(avatarObjectUrl);
    avatarObjectUrl = "";
  }

  return {
    show(me) {
      set.setMe(me);
      userId = ownUserIdOf(me);
    },
    userId: () => userId,
    showAvatar(objectUrl) {
      release();
      avatarObjectUrl = objectUrl;
      set.setAvatarSrc(objectUrl);
    },
    showPicture(dataUrl) {
      set.setAvatarSrc(dataUrl);
    },
    stop() {
      stopped = true;
      release();
    },
    isStopped: () => stopped,
    inspect: () => ({ avatarObjectUrl }),
  };
}
