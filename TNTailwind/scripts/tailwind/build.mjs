// Bundles the two Tailwind processor scripts into classic scripts (no modules, timers or Node built-ins)
// and writes the version file of the bundled Tailwind 4:
//   node build.mjs <output folder>
import { existsSync, mkdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const output = process.argv[2] && path.resolve(process.argv[2]);
if (!output) {
  console.error('usage: node build.mjs <output folder>');
  process.exit(2);
}
const v3 = path.join(here, '..', 'tailwind-v3');
const v4 = path.join(here, '..', 'tailwind-v4');
for (const folder of [v3, v4]) {
  if (!existsSync(path.join(folder, 'node_modules', 'tailwindcss'))) {
    console.error(`${folder}/node_modules is missing: run scripts/setup first`);
    process.exit(1);
  }
}
const { build } = createRequire(path.join(v3, 'package.json'))('esbuild');
mkdirSync(output, { recursive: true });
const shims = path.join(here, 'src', 'shims');

// Node built-ins and modules that only serve files and configuration files: each gets a stand-in.
function shimPlugin(nodeModules) {
  const replaced = {
    fs: 'fs.js', 'fs/promises': 'empty.js', path: null, url: 'url.js', os: 'os.js', crypto: 'crypto.js',
    'fast-glob': 'fast-glob.js', micromatch: 'unavailable.js', sucrase: 'unavailable.js', jiti: 'jiti.js',
    'jiti/dist/babel.js': 'unavailable.js', 'util-deprecate': 'deprecate.js',
  };
  const builtins = new Set(['stream', 'events', 'util', 'assert', 'module', 'process', 'tty', 'v8', 'perf_hooks', 'vm', 'child_process', 'worker_threads', 'http', 'https', 'zlib', 'buffer', 'readline', 'net']);
  return {
    name: 'zelvo-shims',
    setup(build) {
      build.onResolve({ filter: /.*/ }, (args) => {
        const name = args.path.replace(/^node:/, '');
        if (name === 'path') return { path: path.join(nodeModules, 'path-browserify', 'index.js') };
        if (name in replaced) return { path: path.join(shims, replaced[name]) };
        if (name.startsWith('jiti/')) return { path: path.join(shims, 'jiti.js') };
        if (builtins.has(name)) return { path: path.join(shims, 'empty.js') };
        // The browser build of object-hash makes every warm call several times slower.
        if (name === 'object-hash') return { path: path.join(nodeModules, 'object-hash', 'index.js') };
        return undefined;
      });
      // Packages imported by the sources here come from the version's own folder, never from a
      // node_modules further up.
      build.onResolve({ filter: /^[^./]/ }, async (args) => {
        if (args.pluginData === 'own' || !args.importer.startsWith(path.join(here, 'src'))) return undefined;
        return build.resolve(args.path, { kind: args.kind, resolveDir: path.dirname(nodeModules), pluginData: 'own' });
      });
    },
  };
}

// Tailwind 4's compiler keeps what each build() saw: the candidates, and the theme variables they used, which
// it then writes for every later page. `reset()` returns a compiler to the state compile() left it in, so one
// compiled configuration serves page after page, each as if alone. The edits name the minified code of the
// pinned release: a release they no longer match fails the build here rather than leaking at run time.
function reusableCompilerPlugin(nodeModules) {
  // esbuild loads files by their real path: a node_modules linked from another checkout must still match.
  const library = realpathSync(path.join(nodeModules, 'tailwindcss', 'dist', 'lib.mjs'));
  let edited = false;
  const edits = [
    ['trackUsedVariables(h){c.get(h)},', 'trackUsedVariables(h){c.get(h)},forgetTrackedVariables(){c.clear()},'],
    ['let{from:w,polyfills:b}=i;return{sources:n,root:s,features:p,build(k){',
      'let{from:w,polyfills:b}=i;let zelvoUsed=new Set,zelvoNodes=l?l.nodes:null;'
      + 'for(let[k,v]of r.theme.values)v.options&16&&zelvoUsed.add(k);'
      + 'return{sources:n,root:s,features:p,reset(){d=new Set;m=null;f=0;h=!1;'
      + 'for(let k of u)r.invalidCandidates.has(k)||(d.add(k),h=!0);'
      + 'for(let[k,v]of r.theme.values)zelvoUsed.has(k)?v.options|=16:v.options&=~16;'
      + 'l&&(l.nodes=zelvoNodes);r.forgetTrackedVariables()},build(k){'],
  ];
  return {
    name: 'zelvo-reusable-compiler',
    setup(build) {
      build.onLoad({ filter: /[\\/]tailwindcss[\\/]dist[\\/]lib\.mjs$/ }, (args) => {
        if (realpathSync(args.path) !== library) return undefined;
        let text = readFileSync(args.path, 'utf8');
        for (const [from, to] of edits) {
          if (text.split(from).length !== 2) throw new Error(`${library}: the compiler no longer reads "${from}"`);
          text = text.replace(from, to);
        }
        edited = true;
        return { contents: text, loader: 'js' };
      });
      // A bundle whose compiler was not edited has no reset: every request would fail at run time.
      build.onEnd((result) => {
        if (!result.errors.length && !edited)
          return { errors: [{ text: `${library} was not bundled, so the compiler has no reset` }] };
        return undefined;
      });
    },
  };
}

const common = {
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: 'es2020',
  legalComments: 'none',
  logLevel: 'warning',
  loader: { '.css': 'text' },
  define: { __dirname: '"/"', __filename: '"/index.js"', 'process.env.NODE_ENV': '"production"' },
  inject: [path.join(shims, 'process.js')],
};

await build({
  ...common,
  absWorkingDir: v3,
  nodePaths: [path.join(v3, 'node_modules')],
  entryPoints: [path.join(here, 'src', 'processor-v3.js')],
  outfile: path.join(output, 'tailwind-processor.js'),
  plugins: [shimPlugin(path.join(v3, 'node_modules'))],
});
await build({
  ...common,
  absWorkingDir: v4,
  nodePaths: [path.join(v4, 'node_modules')],
  entryPoints: [path.join(here, 'src', 'processor-v4.js')],
  outfile: path.join(output, 'tailwind-processor-v4.js'),
  plugins: [shimPlugin(path.join(v4, 'node_modules')), reusableCompilerPlugin(path.join(v4, 'node_modules'))],
});
const version = JSON.parse(readFileSync(path.join(v4, 'node_modules', 'tailwindcss', 'package.json'), 'utf8')).version;
writeFileSync(path.join(output, 'tailwind-v4-version.json'), JSON.stringify({ version }) + '\n');
