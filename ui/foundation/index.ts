// The public face of the foundation: what every window's page builds on.
export * from "./constants";
export * from "./emoticons";
export * from "./entry";
export * from "./ErrorBoundary";
export * from "./host";
export * from "./i18n";
export * from "./images";
export { imageObjectUrl, revokeObjectUrl, safeImageType } from "./objectUrls";
export * from "./importSharedEntry";
export * from "./links";
export type { TextStretch } from "./stretches";
export * from "./platformAdapter";
export * from "./popularEmojis";
export * from "./presence";
export * from "./settings";
export * from "./sounds";
export { WrappedText } from "./WrappedText";
export { formatClock } from "./clock";
