import logoUrl from "../../assets/nuvik-logo.svg";

export const LOGO_URL: string = logoUrl;

export { FLAG_DA_IMAGE, FLAG_EN_IMAGE } from "./flags";
