import { beforeEach, describe, expect, it, vi } from "vitest";

import { createOwnProfile, type OwnProfileStore, ownUserIdOf } from "./profile";

let shown: { me?: unknown; avatarSrc?: unknown };
let profile: OwnProfileStore;
let revoked: string[];

beforeEach(() => {
  shown = {};
  revoked = [];
  vi.spyOn(URL, "revokeObjectURL").mockImplementation((url) => void revoked.push(url));
  profile = createOwnProfile({
    setMe: (me) => void (shown.me = me),
    setAvatarSrc: (src) => void (shown.avatarSrc = src),
  });
});

describe("the own profile", () => {
  it.each([
    [{ userId: 7, displayName: "A", imId: "1" }, 7],
    [{ userId: "7", displayName: "A", imId: "1" }, 7],
    [{ userId: 0, displayName: "A", imId: "1" }, 0],
    [{ userId: -3, displayName: "A", imId: "1" }, 0],
    [null, 0],
  ])("%j has the own id %i", (me, id) => {
    expect(ownUserIdOf(me as never)).toBe(id);
    profile.show(me as never);
    expect([shown.me, profile.userId()]).toEqual([me, id]);
  });
});

describe("the avatar's tile", () => {
  it("releases the object URL it held when another one replaces it, and when it stops", () => {
    profile.showAvatar("blob:nuvik/1");
    profile.showPicture("data:image/png;base64,AAAA");
    expect(revoked).toEqual([]);
    profile.showAvatar("blob:nuvik/2");
    expect(revoked).toEqual(["blob:nuvik/1"]);
    expect(shown.avatarSrc).toBe("blob:nuvik/2");
    profile.stop();
    expect(revoked).toEqual(["blob:nuvik/1", "blob:nuvik/2"]);
    expect(profile.inspect().avatarObjectUrl).toBe("");
    expect(profile.isStopped()).toBe(true);
  });
});
