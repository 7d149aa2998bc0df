// The shared library's public entry, loaded on demand as a chunk of its own.
export const APP_NAME = "Nuvik";
