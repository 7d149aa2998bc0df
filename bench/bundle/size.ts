// The main script's size as shipped (plain), as Brotli at quality 11 (the form the program stores
// its files in, and the form the target is set in) and, for comparison, as gzip -9: the scripts
// that the built page shell loads, with every chunk they import statically, which every page must
// load before its first paint. Then, for each page, the same for its whole script: the main script
// and every chunk that page loads before its first paint. Run with `bench/run.sh` (not a test).
import { readdirSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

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

interface Size {
  plain: number;
  brotli: number;
  gzip: number;
}

const sizes = new Map<string, Size>();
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
    size = { plain: bytes.length, brotli, gzip: gzipSync(bytes, { level: 9 }).length };
    sizes.set(name, size);
  }
  return size;
}

const total = (names: readonly string[]): Size =>
  names.map(sizeOf).reduce(
    (sum, size) => ({
      plain: sum.plain + size.plain,
      brotli: sum.brotli + size.brotli,
      gzip: sum.gzip + size.gzip,
    }),
    { plain: 0, brotli: 0, gzip: 0 },
  );

const mainScript = withStaticImports(shellScripts);
for (const name of mainScript) {
  const { plain, brotli, gzip } = sizeOf(name);
  console.log(`${name}: ${plain} bytes, ${brotli} as Brotli (quality 11), ${gzip} as gzip -9`);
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
const { plain, brotli, gzip } = total(mainScript);
report({ name: "Bundle: main script, plain", ours: plain, unit: "bytes", target: "≤ 300,000" });
report({
  name: "Bundle: main script, Brotli 11 (the form the program stores; the target's form)",
  ours: brotli,
  unit: "bytes",
  target: "≤ 90,000",
});
report({
  name: "Bundle: main script, gzip -9 (for comparison only)",
  ours: gzip,
  unit: "bytes",
  target: "– (the target is in Brotli)",
});
for (const [page, folders] of PAGES) {
  const loaded = withStaticImports([...mainScript, ...folders.map(chunkOf)]);
  const whole = total(loaded);
  const after = loaded.filter((name) => !mainScript.includes(name));
  console.log(
    `page ${page}: ${whole.plain} bytes, ${whole.brotli} as Brotli, ${whole.gzip} as gzip -9 in ` +
      `${loaded.length} scripts (${after.join(", ")} after the main script)`,
  );
  report({
    name: `Bundle: the ${page} page's whole script (the main script and what the page loads before its first paint), Brotli 11`,
    ours: whole.brotli,
    unit: "bytes",
    target: "–",
    note: `${whole.plain} bytes plain, ${whole.gzip} as gzip -9; ${after.length} chunks after the main script`,
  });
}
