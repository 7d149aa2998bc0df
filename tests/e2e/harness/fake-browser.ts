// A default browser for the client's home that only writes down what it was asked to open: each
// argument of each start, NUL-terminated, one start per line of starts.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import type { ClientHome } from "./client";

export interface FakeBrowser {
  // Every start so far, each as the list of its arguments.
  starts(): string[][];
}

export function installFakeBrowser(home: ClientHome): FakeBrowser {
  const log = join(home.root, "browser-starts");
  const script = join(home.root, "fake-browser.sh");
  writeFileSync(
    script,
    `#!/bin/sh\nfor arg in "$@"; do printf '%s\\0' "$arg" >> '${log}'; done\nprintf '\\n' >> '${log}'\n`,
  );
  chmodSync(script, 0o755);
  const applications = join(home.dataHome, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "fakebrowser.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Fake browser",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;",
      "",
    ].join("\n"),
  );
  writeFileSync(
    join(home.configHome, "mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/http=fakebrowser.desktop\nx-scheme-handler/https=fakebrowser.desktop\n",
  );
  return {
    starts() {
      if (!existsSync(log)) return [];
      return readFileSync(log, "utf8")
        .split("\n")
        .filter((line) => line !== "")
        .map((line) => line.split("\0").slice(0, -1));
    },
  };
}
