// Lets the page play sounds after the user's first gesture in it.
import { useEffect } from "react";

import { unlockAudio } from "./sounds";

export function useAudioUnlock(): void {
  useEffect(() => {
    unlockAudio();
  }, []);
}
