// The fake host grants what the real host grants. The real host's grant table comes as JSON
// from the host's own build (config/grant_table.json, checked against the C++ table by the host
// tests); the bridge shows which host operations each page call sends; the fake's refusals show
// what it grants. Every kind of window must get the same answer from both.
import { describe, expect, it } from "vitest";

import grantTable from "../../config/grant_table.json";
import { bridgeBackend } from "../foundation/hostBridge";
import type { HostBackend } from "../foundation/hostTypes";
import { createFakeHost, type HostOperation } from "./fakeHost";

interface GrantEntry {
  windowLabels: string[];
  ownPagesOnly: boolean;
}

interface GrantTable {
  facilityPrefixes: string[];
  operations: Record<string, GrantEntry[]>;
}

// One call of each operation, with arguments the bridge accepts.
const CALLS: Record<HostOperation, (host: HostBackend, label: string) => unknown> = {
  invokeHostCommand: (host) => host.invokeHostCommand("open_url", { url: "https://example.com/" }),
  emitToAllWindows: (host) => host.emitToAllWindows("probe", null),
  emitToWindow: (host, label) => host.emitToWindow(label, "probe", null),
  listenEvent: async (host) => {
    const stop = await host.listenEvent("probe", () => undefined, {});
    stop();
  },
  allWindows: (host) => host.allWindows(),
  isWindowFocused: (host, label) => host.isWindowFocused(label),
  openPageWindow: (host) =>
    host.openPageWindow("probe-window", {
      url: "/",
      title: "Probe",
      width: 300,
      height: 200,
      resizable: true,
    }),
  showWindow: (host, label) => host.showWindow(label),
  focusWindow: (host, label) => host.focusWindow(label),
  closeWindow: (host, label) => host.closeWindow(label),
  destroyWindow: (host, label) => host.destroyWindow(label),
  requestWindowAttention: (host, label) => host.requestWindowAttention(label, "critical"),
  resolveAppDataDir: (host) => host.resolveAppDataDir(),
  joinPath: (host) => host.joinPath(["a", "b"]),
  fileExists: (host) => host.fileExists("/probe"),
  createDirectory: (host) => host.createDirectory("/probe", { recursive: true }),
  readFileText: (host) => host.readFileText("/probe"),
  writeFileText: (host) => host.writeFileText("/probe", "text"),
  writeFileBytes: (host) => host.writeFileBytes("/probe", new Uint8Array([1])),
  playSound: (host) => host.playSound("/probe.wav", 1, false),
};
const OPERATIONS = Object.keys(CALLS) as HostOperation[];

// "*" in a label pattern is any run of characters, as in the host.
function labelMatches(pattern: string, label: string): boolean {
  const escaped = pattern.split("*").map((part) => part.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
  return new RegExp(`^${escaped.join(".*")}$`, "s").test(label);
}

// The host operations that each page call sends through the real bridge. The bridge keeps the
// answers about paths, so it is asked once.
let bridgeSends: Promise<Record<HostOperation, string[]>> | undefined;
function bridgeOperations(): Promise<Record<HostOperation, string[]>> {
  bridgeSends ??= recordBridgeOperations();
  return bridgeSends;
}

async function recordBridgeOperations(): Promise<Record<HostOperation, string[]>> {
  const sent: string[] = [];
  window.__nuvik = {
    label: "main",
    invoke: (op) => {
      sent.push(op);
      return Promise.resolve(null);
    },
    // The bridge script sends these two itself.
    listen: () => {
      sent.push("event.listen");
      return Promise.resolve(1);
    },
    unlisten: () => {
      sent.push("event.unlisten");
      return Promise.resolve(true);
    },
  };
  const result = {} as Record<HostOperation, string[]>;
  for (const operation of OPERATIONS) {
    sent.length = 0;
    await CALLS[operation](bridgeBackend, "main");
    result[operation] = [...sent];
  }
  delete window.__nuvik;
  return result;
}

function realAllows(table: GrantTable, names: string[], label: string): boolean {
  return names.every((name) => {
    if (!table.facilityPrefixes.some((prefix) => name.startsWith(prefix))) return true; // a command
    return (table.operations[name] ?? []).some((entry) =>
      entry.windowLabels.some((pattern) => labelMatches(pattern, label)),
    );
  });
}

async function fakeAllows(operation: HostOperation, label: string): Promise<boolean> {
  const host = createFakeHost({ windows: [label] });
  try {
    await CALLS[operation](host.window(label), label);
  } catch {
    // Refused or failed: the refusals tell which.
  }
  await host.flush();
  return !host.refusals.some((refusal) => refusal.by === label && refusal.operation === operation);
}

// A window of every label pattern the table names, and one it does not.
function windowsOf(table: GrantTable): string[] {
  const labels = new Set<string>(["other"]);
  for (const entries of Object.values(table.operations)) {
    for (const entry of entries) {
      for (const pattern of entry.windowLabels) labels.add(pattern.replaceAll("*", "7"));
    }
  }
  return [...labels].sort();
}

// "<operation> in <window>: real host allows|refuses, fake host allows|refuses" for each
// difference.
async function disagreements(table: GrantTable): Promise<string[]> {
  const sent = await bridgeOperations();
  const found: string[] = [];
  const word = (allowed: boolean) => (allowed ? "allows" : "refuses");
  for (const label of windowsOf(table)) {
    for (const operation of OPERATIONS) {
      const real = realAllows(table, sent[operation], label);
      const fake = await fakeAllows(operation, label);
      if (real !== fake) {
        found.push(
          `${operation} in ${label}: real host ${word(real)}, fake host ${word(fake)} (${sent[operation].join(", ")})`,
        );
      }
    }
  }
  return found;
}

const table: GrantTable = grantTable;

describe("the fake host's grants", () => {
  it("are the real host's for every kind of window", async () => {
    expect(windowsOf(table)).toEqual(["chat-7", "group-7", "main", "other", "start-group-chat"]);
    expect(await disagreements(table)).toEqual([]);
  });

  it("every page call sends a host operation that the real table knows or a command", async () => {
    const sent = await bridgeOperations();
    for (const operation of OPERATIONS) {
      expect(sent[operation].length, operation).toBeGreaterThan(0);
      for (const name of sent[operation]) {
        const isCommand = !table.facilityPrefixes.some((prefix) => name.startsWith(prefix));
        expect(isCommand || name in table.operations, name).toBe(true);
      }
    }
  });

  it("differ as soon as the real table changes", async () => {
    const withoutClose: GrantTable = structuredClone(table);
    delete withoutClose.operations["window.close"];
    expect(await disagreements(withoutClose)).toEqual([
      "closeWindow in group-7: real host refuses, fake host allows (window.close)",
      "closeWindow in start-group-chat: real host refuses, fake host allows (window.close)",
    ]);

    const soundsForTheStartWindow: GrantTable = structuredClone(table);
    soundsForTheStartWindow.operations["sound.play"]?.push({
      windowLabels: ["start-group-chat"],
      ownPagesOnly: true,
    });
    expect(await disagreements(soundsForTheStartWindow)).toEqual([
      "playSound in start-group-chat: real host allows, fake host refuses (sound.play)",
    ]);
  });
});
