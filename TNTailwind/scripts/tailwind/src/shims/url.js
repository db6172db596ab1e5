export function pathToFileURL(file) { return { href: 'file://' + file, toString() { return this.href; } }; }
export function fileURLToPath(url) { return String(url).replace(/^file:\/\//, ''); }
export const URL = globalThis.URL;
export default { pathToFileURL, fileURLToPath, URL };
