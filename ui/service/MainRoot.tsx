import { useEffect, useState } from "react";

import { importSharedEntryLazily } from "../foundation";

// Stand-in until the sign-in screen and main window are built. It shows the product name from
// the lazily loaded shared entry, so that chunk stays in the build and in use.
export function MainRoot() {
  const [name, setName] = useState<string>();
  useEffect(() => {
    importSharedEntryLazily().then(
      (shared) => setName(shared.APP_NAME),
      () => undefined,
    );
  }, []);
  return <main data-view="MainRoot">{name ?? "MainRoot"}</main>;
}
