// Fixed numbers of the main window.

// Consecutive connection failures that sign the user out.
export const MAX_CONSECUTIVE_FAILURES = 5;

export const FIRST_RECONNECT_DELAY_MS = 500;
// The reconnect delay doubles up to this; the start-up's first refresh waits the same way.
export const MAX_RECONNECT_DELAY_MS = 10_000;
export const DEFAULT_AUTO_AWAY_MINUTES = 5;
export const TOAST_MS = 2_000;
export const SETTINGS_SAVE_DELAY_MS = 350;
export const REFRESH_DELAY_MS = 250;
export const WAKE_CHECK_MS = 10_000;
export const AUTO_AWAY_CHECK_MS = 2_000;

// The page's input events that count as the user's activity.
export const ACTIVITY_EVENTS = ["mousemove", "keydown", "mousedown", "touchstart"] as const;
