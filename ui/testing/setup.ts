// Every UI test file: waits sized for a slow and busy machine; the shared library's entry named as
// the main script names it.
import { configure } from "@testing-library/dom";

import { setSharedEntryLoader } from "../foundation/importSharedEntry";
import { TEST_WAIT_MS } from "./waits";

configure({ asyncUtilTimeout: TEST_WAIT_MS });
setSharedEntryLoader(() => import("../libraryEntry"));
