// Builds the web editor into one static folder:
//   index.html, assets/app.js, assets/import-worker.js (the document import
//   worker, a module worker over its own instance of the core),
//   assets/app.css, assets/brisle-core.{js,wasm},
//   fonts/ (the built-in fonts with their licences and a gzip copy of each
//   font), hyphenation/*.bhyp, dictionaries/ (the spelling dictionaries and
//   their index.json)
// and, with --tests, the shell's unit and end-to-end tests as node modules.
//
//   node build.mjs --out DIR --core DIR --fonts DIR --hyphenation DIR [--tests DIR]
//
// Large files are copied only when their size or time differs, so a build
// without changes costs the esbuild run alone.

import { build } from "esbuild";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const here = path.dirname(fileURLToPath(import.meta.url));

function options(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith("--") || argv[i + 1] === undefined) {
      throw new Error(`unexpected argument ${argv[i]}`);
    }
    out[argv[i].slice(2)] = argv[i + 1];
  }
  for (const required of ["out", "core", "fonts", "hyphenation"]) {
    if (!out[required]) throw new Error(`--${required} is required`);
  }
  return out;
}

function copyIfChanged(from, to) {
  const source = fs.statSync(from);
  try {
    const target = fs.statSync(to);
    if (target.size === source.size && target.mtimeMs >= source.mtimeMs) return;
  } catch {
    // Not there yet.
  }
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

// Mirrors the files of a folder that pass `keep`, removing stale ones.
function mirror(from, to, keep = () => true) {
  fs.mkdirSync(to, { recursive: true });
  const wanted = new Set();
  for (const name of fs.readdirSync(from)) {
    const file = path.join(from, name);
    if (!fs.statSync(file).isFile() || !keep(name)) continue;
    wanted.add(name);
    copyIfChanged(file, path.join(to, name));
  }
  for (const name of fs.readdirSync(to)) {
    const copyOf = name.endsWith(".gz") ? name.slice(0, -3) : null;
    if (wanted.has(name) || (copyOf !== null && wanted.has(copyOf))) continue;
    fs.rmSync(path.join(to, name), { recursive: true, force: true });
  }
}

// A gzip copy beside every font file ("X.ttf.gz"), made again only when the
// font is newer. Any static server sends it as it is, and the shell
// inflates it (font_loading.ts): the fonts are most of what a first start
// downloads, and they shrink by a quarter to a half.
function gzipFonts(folder) {
  for (const name of fs.readdirSync(folder)) {
    if (!/\.(ttf|otf|ttc)$/i.test(name)) continue;
    const font = path.join(folder, name);
    const copy = font + ".gz";
    try {
      if (fs.statSync(copy).mtimeMs >= fs.statSync(font).mtimeMs) continue;
    } catch {
      // Not there yet.
    }
    fs.writeFileSync(copy, zlib.gzipSync(fs.readFileSync(font), { level: 9 }));
  }
}

const args = options(process.argv.slice(2));
const out = path.resolve(args.out);
const assets = path.join(out, "assets");
fs.mkdirSync(assets, { recursive: true });

await build({
  entryPoints: [path.join(here, "shell/src/main.tsx")],
  outfile: path.join(assets, "app.js"),
  bundle: true,
  format: "esm",
  target: "es2022",
  platform: "browser",
  minify: true,
  jsx: "automatic",
  jsxImportSource: "preact",
  logLevel: "warning",
});
await build({
  entryPoints: [path.join(here, "shell/src/import/import_worker.ts")],
  outfile: path.join(assets, "import-worker.js"),
  bundle: true,
  format: "esm",
  target: "es2022",
  platform: "browser",
  minify: true,
  logLevel: "warning",
});
copyIfChanged(path.join(here, "shell/style.css"), path.join(assets, "app.css"));
copyIfChanged(path.join(here, "shell/index.html"), path.join(out, "index.html"));
for (const name of ["brisle-core.js", "brisle-core.wasm"]) {
  copyIfChanged(path.join(args.core, name), path.join(assets, name));
}
mirror(args.fonts, path.join(out, "fonts"));
gzipFonts(path.join(out, "fonts"));
mirror(args.hyphenation, path.join(out, "hyphenation"), (name) => name.endsWith(".bhyp"));
// Spelling dictionaries, fetched by the core when a story first needs one:
// --dictionaries names the folder and --dictionary-keys the ones shipped.
if (args.dictionaries) {
  const keys = new Set((args["dictionary-keys"] ?? "").split(",").filter(Boolean));
  const shipped = (name) => keys.has(name.replace(/\.(aff|dic)$/, ""));
  mirror(args.dictionaries, path.join(out, "dictionaries"), shipped);
  fs.writeFileSync(
    path.join(out, "dictionaries", "index.json"),
    JSON.stringify([...keys].filter((key) => fs.existsSync(path.join(args.dictionaries, `${key}.dic`))).sort()),
  );
}

if (args.tests) {
  const tests = path.resolve(args.tests);
  fs.rmSync(tests, { recursive: true, force: true });
  const entries = (folder) =>
    fs
      .readdirSync(path.join(here, folder))
      .filter((name) => name.endsWith(".ts"))
      .map((name) => path.join(here, folder, name));
  const common = {
    bundle: true,
    format: "esm",
    platform: "node",
    target: "node20",
    jsx: "automatic",
    jsxImportSource: "preact",
    outExtension: { ".js": ".mjs" },
    logLevel: "warning",
  };
  await build({ ...common, entryPoints: entries("tests/unit"), outdir: path.join(tests, "unit") });
  await build({ ...common, entryPoints: entries("tests/e2e"), outdir: path.join(tests, "e2e") });
}
