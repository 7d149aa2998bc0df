// Every UI test file: generous waits, since CI machines may be slow and busy; the shared library's
// entry named as the main script names it.
import { configure } from "@testing-library/dom";

import { setSharedEntryLoader } from "../foundation/importSharedEntry";

configure({ asyncUtilTimeout: 5000 });
setSharedEntryLoader(() => import("../libraryEntry"));
