// Lets the page play sounds after the user's first gesture.
import { useEffect } from "react";

import { unlockAudio } from "../foundation";

export function useAudioUnlock(): void {
  useEffect(() => {
    unlockAudio();
  }, []);
}
