// Where the client keeps its files in a client home: its data folder under XDG_DATA_HOME (what
// "path.app_data_dir" answers) and the product's folder inside it.
import { join } from "node:path";

import type { ClientHome } from "./client";

export const appDataDir = (home: ClientHome) => join(home.dataHome, "im.nuvik");
export const productDir = (home: ClientHome) => join(appDataDir(home), "Nuvik");
export const settingsPath = (home: ClientHome) => join(productDir(home), "settings.json");
