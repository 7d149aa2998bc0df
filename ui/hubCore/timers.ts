// The page's timer handles, as the owners of the main window keep them.
export type Timer = ReturnType<typeof setTimeout>;
export type Interval = ReturnType<typeof setInterval>;
