// Runs the bundled colour-scale script on the 500 shade of each Tailwind 3 palette and prints, per shade, the
// mean and largest CIEDE2000 difference from Tailwind's own shade.
//   node test/compare-with-tailwind.mjs <bundled color-processor.js>
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import vm from 'node:vm';
import { differenceCiede2000 } from 'culori';

const require = createRequire(new URL('../../../../package.json', import.meta.url));
const colors = require('tailwindcss/colors');
const palettes = ['slate', 'gray', 'zinc', 'neutral', 'stone', 'red', 'orange', 'amber', 'yellow', 'lime', 'green', 'emerald',
  'teal', 'cyan', 'sky', 'blue', 'indigo', 'violet', 'purple', 'fuchsia', 'pink', 'rose'];
const shades = ['50', '100', '200', '300', '400', '500', '600', '700', '800', '900', '950'];

const context = vm.createContext({ tn: {}, console });
vm.runInContext(readFileSync(process.argv[2], 'utf8'), context);
const distance = differenceCiede2000();
const sums = shades.map(() => 0);
const largest = shades.map(() => 0);
for (const name of palettes) {
  const request = { color: colors[name]['500'], brightness: 5 };
  context.tn.color(request);
  shades.forEach((shade, i) => {
    const d = distance(request.colors[i], colors[name][shade]);
    sums[i] += d;
    largest[i] = Math.max(largest[i], d);
  });
}
console.log('shade  mean   largest');
shades.forEach((shade, i) => console.log(`${shade.padEnd(6)} ${(sums[i] / palettes.length).toFixed(2).padStart(5)}  ${largest[i].toFixed(2).padStart(6)}`));
