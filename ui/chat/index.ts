export { ChatWindow } from "./ChatWindow";
