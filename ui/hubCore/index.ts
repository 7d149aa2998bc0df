// The main window's core: the hub's state types and the small operations every part of the main
// window takes the hub for, and the owners of its concerns.
export * from "./connection";
export * from "./constants";
export * from "./groupSessions";
export * from "./linkPace";
export * from "./notices";
export * from "./ownStatus";
export * from "./pageWatch";
export * from "./presence";
export * from "./profile";
export * from "./reauth";
export * from "./roster";
export type * from "./hubTypes";
export * from "./serviceCheck";
export * from "./settings";
export * from "./socket";
export * from "./view";
export * from "./windows";
