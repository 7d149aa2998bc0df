import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

// Folders that a folder must not import, so imports flow one way.
const boundaries = [
  {
    files: ["ui/foundation/**", "ui/locales/**"],
    banned: ["service", "hub", "buddies", "chat", "history", "group"],
  },
  { files: ["ui/service/**"], banned: ["hub", "buddies", "chat", "history", "group"] },
  { files: ["ui/chat/**", "ui/group/**"], banned: ["hub", "buddies", "history"] },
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
  ...boundaries.map(({ files, banned }) => ({
    files,
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: banned.map((folder) => ({
            group: [`**/${folder}`, `**/${folder}/*`],
            message: `This folder does not import ui/${folder}.`,
          })),
        },
      ],
    },
  })),
);
