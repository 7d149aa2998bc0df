// The sign-in screen and the main window's root, which shows it until a token is stored.
export { MainRoot, setSignedInView, type SignedInView, type SignedInViewProps } from "./MainRoot";
