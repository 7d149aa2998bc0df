// Sound may play after the user's first gesture in this page.
import { useEffect } from "react";

import { unlockAudio } from "../foundation";

export function useUnlockAudio(): void {
  useEffect(() => {
    unlockAudio();
  }, []);
}
