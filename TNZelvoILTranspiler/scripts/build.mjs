// Bundles the two script resources into classic scripts (no modules, no Node built-ins, no timers):
//   node build.mjs <output folder> <folder for generated sources>
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const [outputFolder, generatedFolder] = process.argv.slice(2).map((folder) => path.resolve(folder));
if (!outputFolder || !generatedFolder) {
    console.error("usage: node build.mjs <output folder> <generated folder>");
    process.exit(2);
}
if (!existsSync(path.join(here, "node_modules", "esbuild"))) {
    console.error(`${here}/node_modules is missing: run scripts/setup first`);
    process.exit(1);
}
const esbuild = await import("esbuild");
mkdirSync(outputFolder, { recursive: true });
mkdirSync(generatedFolder, { recursive: true });

// The grammar compiles beside a copy of the sources, so that its imports resolve as in the source folder.
const sources = path.join(generatedFolder, "src");
mkdirSync(sources, { recursive: true });
for (const name of ["compile.js", "lexer.js", "parser.js", "transpiler.js", "css-processor.js", "process-shim.js"])
    writeFileSync(path.join(sources, name), readFileSync(path.join(here, "src", name)));
execFileSync(process.execPath, [path.join(here, "node_modules", "nearley", "bin", "nearleyc.js"),
    path.join(here, "src", "grammar.ne"), "-o", path.join(sources, "grammar.generated.js")], { stdio: "inherit" });

const common = {
    bundle: true,
    format: "iife",
    platform: "browser",
    target: "es2020",
    legalComments: "none",
    absWorkingDir: here, // module paths in the bundle do not depend on where the build runs
    nodePaths: [path.join(here, "node_modules")],
    alias: { "zelvo-src": sources },
    logLevel: "warning",
};
await esbuild.build({ ...common, entryPoints: [path.join(sources, "transpiler.js")], outfile: path.join(outputFolder, "zelvoLangTranspiler.js") });
await esbuild.build({ ...common, entryPoints: [path.join(sources, "css-processor.js")], outfile: path.join(outputFolder, "css-processor.js"),
    inject: [path.join(sources, "process-shim.js")] });
