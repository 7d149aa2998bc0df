#!/usr/bin/env python3
"""The interface's import rules bite: in a small tree of ui/ folders linted with the project's own
ESLint configuration, a clean tree passes, and each faulty file is reported with its rule (floors,
windows kept apart, emits only through the contract, no circles).
Usage: eslint_floors_test.py <source root>"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

# One small file per folder, each importing only what the rules allow.
CLEAN = {
    "ui/foundation/host.ts": 'export const hostName = "host";\nexport const emitUntypedToWindow = () => hostName;\n',
    "ui/foundation/index.ts": 'export { emitUntypedToWindow, hostName } from "./host";\n',
    # Only the contract's emitters emit untyped, and they take the host's calls from their file.
    "ui/contract/emit.ts": 'import { emitUntypedToWindow } from "../foundation/host";\n\n'
                           "export const emitToWindow = emitUntypedToWindow;\n",
    "ui/service/index.ts": 'import { hostName } from "../foundation";\n\nexport const base = hostName;\n'
                           "export type Base = string;\n",
    # The contract takes types alone from the floors' barrels.
    "ui/contract/index.ts": 'import type { Base } from "../service";\n\nexport const CHAT_SEND_EVENT: Base = "chat:send";\n',
    "ui/testing/index.ts": 'import { hostName } from "../foundation";\n\nexport const fakeHost = hostName;\n',
    "ui/history/index.ts": 'import { CHAT_SEND_EVENT } from "../contract";\n\nexport const days = CHAT_SEND_EVENT;\n',
    "ui/hubCore/index.ts": 'import { days } from "../history";\n\nexport const sendFrame = days;\n',
    "ui/hub/index.ts": 'import { sendFrame } from "../hubCore";\n\nexport const MainWindow = sendFrame;\n',
    "ui/chat/index.ts": 'import { CHAT_SEND_EVENT } from "../contract";\n\nexport const ChatWindow = CHAT_SEND_EVENT;\n',
    "ui/group/index.ts": 'import { CHAT_SEND_EVENT } from "../contract";\n\nexport const GroupWindow = CHAT_SEND_EVENT;\n',
    # Tests of every floor may use the fakes.
    "ui/foundation/host.test.ts": 'import { fakeHost } from "../testing";\n\nexport const seen = fakeHost;\n',
    "ui/chat/ChatWindow.test.ts": 'import { fakeHost } from "../testing";\n\nexport const seen = fakeHost;\n',
    "ui/main.tsx": 'import { ChatWindow } from "./chat";\nimport { MainWindow } from "./hub";\n\n'
                   "export const pages = [ChatWindow, MainWindow];\n",
}

# Each: a file added to the clean tree, and a text its report must hold.
FAULTS = [
    ("a chat file importing the main window", "ui/chat/scratch.ts",
     'import { MainWindow } from "../hub";\nimport { sendFrame } from "../hubCore";\n\n'
     "export const both = [MainWindow, sendFrame];\n",
     "ui/chat meets the main window only through window events"),
    ("a group file importing the history", "ui/group/scratch.ts",
     'import { days } from "../history";\n\nexport const seen = days;\n',
     "ui/group meets the main window only through window events"),
    ("a chat test importing the main window", "ui/chat/scratch.test.ts",
     'import { MainWindow } from "../hub";\n\nexport const seen = MainWindow;\n',
     "ui/chat meets the main window only through window events"),
    ("the fakes importing the main window's core", "ui/testing/socket.ts",
     'import { sendFrame } from "../hubCore";\n\nexport const seen = sendFrame;\n',
     "ui/testing imports only the floors below it"),
    ("an upward import", "ui/contract/scratch.ts",
     'import { MainWindow } from "../hub";\n\nexport const seen = MainWindow;\n',
     "ui/contract imports only the floors below it"),
    ("a low floor's code importing the fakes", "ui/foundation/scratch.ts",
     'import { fakeHost } from "../testing";\n\nexport const seen = fakeHost;\n',
     "ui/foundation imports only the floors below it"),
    ("the contract loading another floor's barrel", "ui/contract/heavy.ts",
     'import { base } from "../service";\n\nexport const seen = base;\n',
     "ui/contract loads no other floor's barrel"),
    ("an untyped emit outside the contract", "ui/hub/scratch.ts",
     'import { emitUntypedToWindow } from "../foundation";\n\nexport const seen = emitUntypedToWindow;\n',
     "Emit window events through ui/contract"),
    ("an untyped emit through the foundation's namespace", "ui/group/scratch2.ts",
     'import * as foundation from "../foundation";\n\nexport const seen = foundation.emitUntypedToWindow;\n',
     "Emit window events through ui/contract"),
    ("an import circle", "ui/chat/circle.ts",
     'import { back } from "./circleBack";\n\nexport const forth = () => back;\n',
     "Dependency cycle"),
    ("a circle of type imports", "ui/group/typeCircle.ts",
     'import type { Back } from "./typeCircleBack";\n\nexport interface Forth {\n  back?: Back;\n}\n',
     "Dependency cycle"),
]

# The other ends of the circles: reported as well, but only the first end is checked.
CIRCLE_ENDS = {
    "ui/chat/circleBack.ts": 'import { forth } from "./circle";\n\nexport const back = () => forth;\n',
    "ui/group/typeCircleBack.ts": 'import type { Forth } from "./typeCircle";\n\n'
                                  "export interface Back {\n  forth?: Forth;\n}\n",
}


def lint(source_root, files):
    """ESLint's report by file (relative path -> messages) and its exit code."""
    with tempfile.TemporaryDirectory() as tree:
        for name in ("eslint.config.js", "tsconfig.json"):
            shutil.copy(os.path.join(source_root, name), tree)
        os.symlink(os.path.join(source_root, "node_modules"), os.path.join(tree, "node_modules"))
        for path, text in files.items():
            target = os.path.join(tree, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", encoding="utf-8") as out:
                out.write(text)
        eslint = os.path.join(source_root, "node_modules", "eslint", "bin", "eslint.js")
        done = subprocess.run(["node", eslint, "--format", "json", "ui"], cwd=tree,
                              capture_output=True, text=True, check=False)
        try:
            results = json.loads(done.stdout)
        except json.JSONDecodeError:
            return None, done.returncode, done.stdout + done.stderr
        report = {os.path.relpath(result["filePath"], os.path.realpath(tree)):
                  [message["message"] for message in result["messages"]] for result in results}
        return report, done.returncode, done.stderr


def main():
    source_root = os.path.realpath(sys.argv[1])
    failures = []
    report, code, errors = lint(source_root, CLEAN)
    if report is None or code != 0:
        failures.append(f"the clean tree failed (exit {code}):\n{report or errors}")
    files = dict(CLEAN, **CIRCLE_ENDS, **{path: text for _, path, text, _ in FAULTS})
    report, code, errors = lint(source_root, files)
    if report is None or code == 0:
        failures.append(f"the faulty tree passed or did not run (exit {code}):\n{errors}")
        report = report or {}
    for path in CLEAN:
        if report.get(path):
            failures.append(f"{path} of the clean tree was reported: {report[path]}")
    reported = 0
    for name, path, _, expected in FAULTS:
        if any(expected in message for message in report.get(path, [])):
            reported += 1
        else:
            failures.append(f"{name} was not reported ({path}): {report.get(path)}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{reported} of {len(FAULTS)} faults reported; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
