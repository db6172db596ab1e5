// Bundles src/color-processor.js into one classic script: node build.mjs <output folder>
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const output = process.argv[2];
if (!output) {
  console.error('usage: node build.mjs <output folder>');
  process.exit(2);
}
await build({
  entryPoints: [path.join(here, 'src/color-processor.js')],
  outfile: path.join(output, 'color-processor.js'),
  bundle: true,
  format: 'iife',
  platform: 'neutral',
  target: 'es2020',
  minify: false,
  legalComments: 'inline',
  logLevel: 'warning',
});
