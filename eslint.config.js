import js from "@eslint/js";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import importX from "eslint-plugin-import-x";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// The floors of ui/, bottom up. A folder imports only the floors below its own (never a folder
// beside it on the same floor), so imports run one way; the main script sits on top of them all.
const floors = [
  ["locales"],
  ["foundation"],
  ["service"],
  ["contract"],
  ["history", "buddies"],
  ["hubCore"],
  ["hub"],
  ["chat", "group", "signin", "libraryEntry"],
];

const zones = floors.flatMap((floor, level) =>
  floor.map((folder) => ({
    target: `./ui/${folder}`,
    from: [
      ...floor.filter((other) => other !== folder),
      ...floors.slice(level + 1).flat(),
      "main.tsx",
    ].map((banned) => `./ui/${banned}`),
    message: `ui/${folder} imports only the floors below it (see eslint.config.js).`,
  })),
);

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
      "import-x/no-restricted-paths": ["error", { zones }],
    },
  },
);
