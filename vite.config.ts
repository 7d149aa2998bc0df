import { resolve } from "node:path";
import { defineConfig } from "vite";

const root = resolve(import.meta.dirname, "assets");

export default defineConfig({
  root,
  publicDir: resolve(root, "public"),
  base: "/",
  build: {
    outDir: process.env.NUVIK_DIST ?? resolve(import.meta.dirname, "dist"),
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
  server: {
    fs: { allow: [import.meta.dirname] },
  },
});
