// The main script's size as shipped (plain) and as Brotli at quality 11: the scripts that the
// built page shell loads. Run with `bench/run.sh` (not a test).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";

import { distDir } from "../lib/clients";
import { report } from "../lib/report";

const shell = readFileSync(resolve(distDir, "index.html"), "utf8");
const scripts = [...shell.matchAll(/<script[^>]*\ssrc="([^"]+\.js)"/g)].map((match) => match[1]);
if (scripts.length === 0) throw new Error(`no script in ${distDir}/index.html`);

let plain = 0;
let brotli = 0;
for (const src of scripts) {
  const bytes = readFileSync(
    resolve(distDir, `.${new URL(src ?? "", "nuvik://localhost/").pathname}`),
  );
  const packed = brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
  console.log(`${src}: ${bytes.length} bytes, ${packed} bytes as Brotli (quality 11)`);
  plain += bytes.length;
  brotli += packed;
}

report({ name: "Bundle: main script, plain", ours: plain, unit: "bytes", target: "≤ 300,000" });
report({ name: "Bundle: main script, Brotli 11", ours: brotli, unit: "bytes", target: "≤ 90,000" });
