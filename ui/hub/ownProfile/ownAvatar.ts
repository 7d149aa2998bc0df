// The user's own avatar: loaded from the service into the header's tile, cached in the settings
// as a data URL for the next start and the sign-in screen, and changed through the picker.
import type { MainWindowHub } from "../../hubCore";
import { authorisedFetch, getToken, serviceUrl, setDefaultAvatar } from "../../service";
import { imageObjectUrl, imageTypeOf, showableImageDataUrl } from "../../foundation";
import { isUserId } from "../../contract";

type AvatarHub = Pick<MainWindowHub, "latest" | "settings" | "notices" | "profile">;

export const AVATAR_MAX_BYTES = 2 * 1024 * 1024;
const AVATAR_TYPES: readonly string[] = ["image/png", "image/jpeg"];

export function blobToDataUrl(bytes: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(typeof reader.result === "string" ? reader.result : "");
    reader.onerror = () => reject(reader.error ?? new Error("the bytes cannot be read"));
    reader.readAsDataURL(bytes);
  });
}

function cacheAvatar(hub: AvatarHub, dataUrl: string): void {
  hub.settings.update((settings) => ({
    ...settings,
    profile: { ...settings.profile, cachedAvatarDataUrl: dataUrl },
  }));
  hub.settings.saveSoon();
}

// Fails only on a network error or an unreadable reply; a refusal is logged (a 401 also asks
// for a new sign-in).
export async function loadMyAvatar(hub: AvatarHub, userId: number): Promise<void> {
  const token = getToken();
  if (!token || !isUserId(userId)) return;
  const path = `/users/${userId}/avatar`;
  const url = serviceUrl(path);
  const reply = await authorisedFetch(path, {
    token,
    cache: "no-store",
    exchange: "download",
    refused: "reply",
  });
  if (!reply.ok) {
    console.warn("loadMyAvatar failed", reply.status, url);
    return;
  }
  const bytes = await reply.arrayBuffer();
  // The view has gone: nothing is shown, and no object URL is left behind.
  if (hub.profile.isStopped()) return;
  // The picture is what its bytes are, whatever type the reply gave them.
  const type = imageTypeOf(new Uint8Array(bytes)) ?? "";
  const objectUrl = imageObjectUrl(bytes, type);
  // A picture too large to decode, or none: as a failed load, the previous image stays.
  if (objectUrl === undefined) {
    console.warn("loadMyAvatar failed", "picture refused", url);
    return;
  }
  hub.profile.showAvatar(objectUrl);
  try {
    cacheAvatar(hub, await blobToDataUrl(new Blob([bytes], { type })));
  } catch {
    // the cached copy stays as it was
  }
}

function loadedUserId(hub: AvatarHub): number | undefined {
  const id: unknown = hub.latest().me?.userId;
  return isUserId(id) ? id : undefined;
}

export async function pickDefaultAvatar(hub: AvatarHub, id: string): Promise<void> {
  hub.notices.clearError();
  try {
    await setDefaultAvatar(id);
    const userId = loadedUserId(hub);
    if (userId !== undefined) await loadMyAvatar(hub, userId);
  } catch (err) {
    hub.notices.showError(err, { actionKey: "actions.changeAvatar" });
  }
}

// The banner text for a file that may not be uploaded, checked before anything is sent.
export function avatarFileProblem(file: Pick<Blob, "type" | "size">): string | undefined {
  if (!AVATAR_TYPES.includes(file.type)) return "Avatar must be a PNG or JPEG";
  if (file.size > AVATAR_MAX_BYTES) return "Avatar file too large (max 2MB)";
  return undefined;
}

// A 401 also asks for a new sign-in.
async function sendAvatar(file: Blob, token: string): Promise<void> {
  const bytes = await file.arrayBuffer();
  const reply = await authorisedFetch("/me/avatar", {
    method: "PUT",
    token,
    body: { bytes, type: file.type },
    exchange: "upload",
    refused: "reply",
  });
  if (!reply.ok) {
    let body = "";
    try {
      body = await reply.text();
    } catch {
      // unreadable: empty
    }
    throw new Error(`upload failed: ${reply.status} ${body}`.trimEnd());
  }
  try {
    await reply.json();
  } catch {
    // the reply is not used
  }
}

export async function uploadAvatar(hub: AvatarHub, file: Blob): Promise<void> {
  hub.notices.clearError();
  const problem = avatarFileProblem(file);
  if (problem !== undefined) {
    hub.notices.showErrorText(problem);
    return;
  }
  const token = getToken();
  if (!token) {
    hub.notices.showErrorText("Missing token (not logged in?)");
    return;
  }
  try {
    await sendAvatar(file, token);
    const userId = loadedUserId(hub);
    if (userId !== undefined) await loadMyAvatar(hub, userId);
  } catch (err) {
    hub.notices.showError(err, { actionKey: "actions.uploadAvatar" });
    return;
  }
  // The tile ends showing the uploaded file itself, when it may be decoded; a picture too large
  // leaves the tile and the cached copy as they were, as the load of it does.
  try {
    const dataUrl = showableImageDataUrl(await blobToDataUrl(file));
    if (dataUrl === "") {
      console.warn("uploadAvatar: picture refused, not shown");
      return;
    }
    cacheAvatar(hub, dataUrl);
    hub.profile.showPicture(dataUrl);
  } catch {
    // the loaded avatar stays
  }
}
