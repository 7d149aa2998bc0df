// Product constants shared by the main script and the shared library entry.
export const APP_NAME = "Nuvik";

// Local storage key of the sign-in screen's remembered e-mail address.
export const LAST_EMAIL_KEY = "im_last_email";
