// Every UI test file: generous waits, since CI machines may be slow and busy.
import { configure } from "@testing-library/dom";

configure({ asyncUtilTimeout: 5000 });
