// The main script's size as shipped (plain) and as Brotli at quality 11: the scripts that the
// built page shell loads, with every chunk they import statically, which every page must load
// before its first paint. Then, for each page, the same for all the chunks that page loads.
// Run with `bench/run.sh` (not a test).
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

import { distDir } from "../lib/clients";
import { report } from "../lib/report";

const assets = resolve(distDir, "assets");
const shell = readFileSync(resolve(distDir, "index.html"), "utf8");

// Script files by name inside `assets`.
const fileName = (src: string) => new URL(src, "nuvik://localhost/assets/").pathname.slice(8);

const shellScripts = [
  ...shell.matchAll(/<script[^>]*\ssrc="([^"]+\.js)"/g),
  ...shell.matchAll(/<link[^>]*\srel="modulepreload"[^>]*\shref="([^"]+\.js)"/g),
].map((match) => fileName(match[1] ?? ""));
if (shellScripts.length === 0) throw new Error(`no script in ${distDir}/index.html`);

// `import … from "./x.js"`, `export … from "./x.js"`, `import "./x.js"`; not `import("./x.js")`.
const STATIC_IMPORT = /\b(?:import|from)\s*["'`](\.\/[^"'`]+\.js)["'`]/g;

function withStaticImports(start: readonly string[]): string[] {
  const found = new Set<string>();
  const visit = (name: string) => {
    if (found.has(name)) return;
    found.add(name);
    const code = readFileSync(resolve(assets, name), "utf8");
    for (const match of code.matchAll(STATIC_IMPORT)) visit(fileName(match[1] ?? ""));
  };
  start.forEach(visit);
  return [...found];
}

const sizes = new Map<string, { plain: number; brotli: number }>();
function sizeOf(name: string) {
  let size = sizes.get(name);
  if (!size) {
    const bytes = readFileSync(resolve(assets, name));
    const brotli = brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }).length;
    size = { plain: bytes.length, brotli };
    sizes.set(name, size);
  }
  return size;
}

const total = (names: readonly string[]) =>
  names
    .map(sizeOf)
    .reduce((sum, size) => ({ plain: sum.plain + size.plain, brotli: sum.brotli + size.brotli }), {
      plain: 0,
      brotli: 0,
    });

const mainScript = withStaticImports(shellScripts);
for (const name of mainScript) {
  const { plain, brotli } = sizeOf(name);
  console.log(`${name}: ${plain} bytes, ${brotli} bytes as Brotli (quality 11)`);
}

// The chunks each page's route imports, by the folder of its root view (Vite names a folder's
// index chunk after the folder). Chunks loaded later on demand are not counted.
const PAGES: ReadonlyArray<readonly [page: string, folders: readonly string[]]> = [
  ["sign-in / main", ["service", "hub"]],
  ["chat", ["chat"]],
  ["group", ["group"]],
  ["start group", ["group"]],
];
const chunks = readdirSync(assets).filter((name) => name.endsWith(".js"));
const chunkOf = (folder: string) => {
  const found = chunks.filter((name) => new RegExp(`^${folder}-[\\w-]+\\.js$`).test(name));
  if (found.length !== 1) throw new Error(`no single chunk for ${folder} in ${assets}`);
  return found[0] ?? "";
};
for (const [page, folders] of PAGES) {
  const loaded = withStaticImports([...mainScript, ...folders.map(chunkOf)]);
  const { plain, brotli } = total(loaded);
  console.log(
    `page ${page}: ${plain} bytes, ${brotli} bytes as Brotli in ${loaded.length} scripts ` +
      `(${loaded.filter((name) => !mainScript.includes(name)).join(", ")} after the main script)`,
  );
}

const { plain, brotli } = total(mainScript);
report({ name: "Bundle: main script, plain", ours: plain, unit: "bytes", target: "≤ 300,000" });
report({ name: "Bundle: main script, Brotli 11", ours: brotli, unit: "bytes", target: "≤ 90,000" });
