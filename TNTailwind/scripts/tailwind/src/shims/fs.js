// Tailwind reads its preflight sheet from the package folder; the bundle carries it as text. Nothing else exists.
import preflight from 'tailwindcss/lib/css/preflight.css';

function missing(file) {
  const error = new Error(`ENOENT: no such file or directory, open '${file}'`);
  error.code = 'ENOENT';
  return error;
}

export function readFileSync(file) {
  if (String(file).endsWith('preflight.css')) return preflight;
  throw missing(file);
}
export function existsSync() { return false; }
export function statSync(file) { throw missing(file); }
export function lstatSync(file) { throw missing(file); }
export function realpathSync(file) { return file; }
export function readdirSync() { return []; }
export const promises = {
  readFile: async (file) => readFileSync(file),
  stat: async (file) => { throw missing(file); },
};
export default { readFileSync, existsSync, statSync, lstatSync, realpathSync, readdirSync, promises };
