// The buddy's picture, loaded again for each new avatar version.
import { useEffect, useRef, useState } from "react";

import { imageObjectUrl, revokeObjectUrl } from "../foundation";
import { fetchUserAvatar } from "./serviceCalls";

// The buddy's picture as an object URL ("" while there is none), loaded again for each new
// version. A failed load, or a picture refused for its size, keeps the picture shown so far.
export function useBuddyAvatar(buddyUserId: number, avatarVersion: number): string {
  const [avatarUrl, setAvatarUrl] = useState("");
  const currentUrl = useRef("");

  useEffect(() => {
    if (buddyUserId === 0) return;
    let stale = false;
    void (async () => {
      try {
        const picture = await fetchUserAvatar(buddyUserId, avatarVersion);
        const bytes = await picture.arrayBuffer();
        if (stale) return;
        const url = imageObjectUrl(bytes, picture.type);
        if (url === undefined) return;
        if (currentUrl.current !== "") revokeObjectUrl(currentUrl.current);
        currentUrl.current = url;
        setAvatarUrl(url);
      } catch {
        // the previous picture stays
      }
    })();
    return () => {
      stale = true;
    };
  }, [buddyUserId, avatarVersion]);

  useEffect(
    () => () => {
      if (currentUrl.current !== "") revokeObjectUrl(currentUrl.current);
      currentUrl.current = "";
    },
    [],
  );

  return avatarUrl;
}
