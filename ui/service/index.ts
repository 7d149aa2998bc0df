export { MainRoot } from "./MainRoot";
