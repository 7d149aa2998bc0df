import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";

import { importSharedEntryLazily } from "./foundation/importSharedEntry";

function Skeleton() {
  const [name, setName] = useState<string>();
  useEffect(() => {
    void importSharedEntryLazily().then((shared) => setName(shared.APP_NAME));
  }, []);
  return <main data-view="skeleton">{name ?? ""}</main>;
}

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <Skeleton />
    </StrictMode>,
  );
}
