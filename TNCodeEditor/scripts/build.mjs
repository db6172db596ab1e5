// Bundles the code editor page into <output folder>: index.html, editor.js and editor.css (the page and the
// editor component), editor.worker.js and the icon font.
//   node build.mjs <output folder>
import { copyFileSync, existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const outputFolder = process.argv[2] && path.resolve(process.argv[2]);
if (!outputFolder) {
    console.error("usage: node build.mjs <output folder>");
    process.exit(2);
}
if (!existsSync(path.join(here, "node_modules", "esbuild")) || !existsSync(path.join(here, "node_modules", "monaco-editor"))) {
    console.error(`${here}/node_modules is missing: run scripts/setup first`);
    process.exit(1);
}
const esbuild = await import("esbuild");
mkdirSync(outputFolder, { recursive: true });

const common = {
    bundle: true,
    format: "iife",
    platform: "browser",
    // The Chromium of Debian's Qt WebEngine 6.4.
    target: "chrome102",
    minify: true,
    legalComments: "none",
    absWorkingDir: here,
    nodePaths: [path.join(here, "node_modules")],
    logLevel: "warning",
};
await esbuild.build({ ...common, entryPoints: { "editor.worker": path.join(here, "src", "worker.js") }, outdir: outputFolder });
await esbuild.build({
    ...common,
    entryPoints: { editor: path.join(here, "src", "editor.js") },
    outdir: outputFolder,
    loader: { ".ttf": "file" },
    assetNames: "[name]",
});
copyFileSync(path.join(here, "src", "index.html"), path.join(outputFolder, "index.html"));
