import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import importX from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The floors of ui/, bottom up. A folder imports only the floors below its own (never a folder
// beside it on the same floor), so imports run one way; the main script sits on top of them all.
// ui/testing holds the tests' fakes: it sees nothing of the main window, and every test may use it.
const floors = [
  ["locales"],
  ["foundation"],
  ["service"],
  ["contract"],
  ["testing"],
  ["history", "buddies"],
  ["hubCore"],
  ["hub"],
  ["chat", "group", "signin", "libraryEntry"],
];

// The windows meet only through window events: chat and group never import the main window's
// folders.
const mainWindowFolders = ["hub", "hubCore", "buddies", "history"];
const windowsApart = ["chat", "group"].map((folder) => ({
  target: `./ui/${folder}`,
  from: mainWindowFolders.map((banned) => `./ui/${banned}`),
  message: `ui/${folder} meets the main window only through window events (see eslint.config.js).`,
}));

const testFiles = ["ui/**/*.test.{ts,tsx}", "ui/**/*{t,T}estSupport.{ts,tsx}"];

// The tests' set-up names the shared library's entry, as the main script does for the pages; it
// too sees nothing else above ui/testing.
const testSetup = "ui/testing/setup.ts";
const testSetupZone = {
  target: `./${testSetup}`,
  from: [
    ...floors.slice(floors.findIndex((floor) => floor.includes("testing")) + 1).flat(),
    "main.tsx",
  ]
    .filter((folder) => folder !== "libraryEntry")
    .map((banned) => `./ui/${banned}`),
  message: "The tests' set-up imports only the shared library's entry above ui/testing.",
};

// The zones of the floors and of the windows; a test may import ui/testing from any floor.
const zones = ({ forTests }) => [
  ...floors.flatMap((floor, level) =>
    floor.map((folder) => ({
      target: `./ui/${folder}`,
      from: [
        ...floor.filter((other) => other !== folder),
        ...floors.slice(level + 1).flat(),
        "main.tsx",
      ]
        .filter((banned) => !(forTests && banned === "testing"))
        .map((banned) => `./ui/${banned}`),
      message: `ui/${folder} imports only the floors below it (see eslint.config.js).`,
    })),
  ),
  ...windowsApart,
];

export default tseslint.config(
  { ignores: ["build/", "dist/", "node_modules/", "tests/e2e/.runs/", "bench/.runs/"] },
  js.configs.recommended,
  ...tseslint.configs.strict,
  {
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    plugins: { "react-hooks": reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      "@typescript-eslint/no-explicit-any": "error",
      "@typescript-eslint/consistent-type-imports": "error",
    },
  },
  {
    files: ["ui/**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [createTypeScriptImportResolver({ project: "tsconfig.json" })],
    },
    rules: {
      // No circle, type-only imports included.
      "import-x/no-cycle": ["error", { includeTypes: true }],
      "import-x/no-restricted-paths": ["error", { zones: zones({ forTests: false }) }],
    },
  },
  {
    files: testFiles,
    rules: {
      "import-x/no-restricted-paths": ["error", { zones: zones({ forTests: true }) }],
    },
  },
  {
    // Window events go out through ui/contract's emitters, typed by the contract's event map.
    files: ["ui/**/*.{ts,tsx}"],
    ignores: ["ui/foundation/**", "ui/contract/emit.ts"],
    rules: {
      "no-restricted-syntax": [
        "error",
        ...[
          "ImportSpecifier[imported.name=/^emitUntyped/]",
          "MemberExpression[property.name=/^emitUntyped/]",
        ].map((selector) => ({
          selector,
          message: "Emit window events through ui/contract (emitToWindow and its siblings).",
        })),
      ],
    },
  },
  {
    // The contract's barrel is loaded by every window's script: it loads no other floor's barrel,
    // only the host's calls for its emitters (see ui/README.md). Types are free.
    files: ["ui/contract/**/*.ts"],
    ignores: testFiles,
    rules: {
      "@typescript-eslint/no-restricted-imports": [
        "error",
        {
          paths: ["../foundation", "../service", "../locales"].map((name) => ({
            name,
            allowTypeImports: true,
            message: "ui/contract loads no other floor's barrel (see ui/README.md).",
          })),
        },
      ],
    },
  },
  {
    files: [testSetup],
    rules: { "import-x/no-restricted-paths": ["error", { zones: [testSetupZone] }] },
  },
);
