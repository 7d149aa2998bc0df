import { useCallback, useEffect, useEffectEvent, useState } from "react";

import { unlockAudio } from "../foundation";
import {
  forgetRememberedLogin,
  loadRememberedLogin,
  type RememberedLogin,
} from "./rememberedLogin";

export interface RememberedLoginState {
  avatar: string;
  remembered: boolean;
  // Forgets the stored address and avatar; the caller clears its own fields afterwards.
  forget(): Promise<void>;
}

// Runs once when the sign-in screen first shows: the audio unlock, then what was remembered.
// `onLoaded` gets the remembered address ("" when none).
export function useRememberedLogin(onLoaded: (email: string) => void): RememberedLoginState {
  const [avatar, setAvatar] = useState("");
  const [remembered, setRemembered] = useState(false);

  const apply = useEffectEvent((found: RememberedLogin) => {
    if (found.avatar !== "") setAvatar(found.avatar);
    setRemembered(found.email !== "");
    onLoaded(found.email);
  });

  useEffect(() => {
    unlockAudio();
    let shown = true;
    void loadRememberedLogin().then((found) => {
      if (shown && found) apply(found);
    });
    return () => {
      shown = false;
    };
  }, []);

  const forget = useCallback(async () => {
    await forgetRememberedLogin();
    setAvatar("");
    setRemembered(false);
  }, []);

  return { avatar, remembered, forget };
}
