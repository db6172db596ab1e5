// Runs the official command-line tool of a Tailwind version on each request, as a user would: one run per
// page, in a folder with the page, the configuration and the input style sheet built by the same
// translation module as the processor scripts. Prints one JSON line per request, {"css": …}, in order.
//   node cli.mjs <v3|v4> <requests.jsonl>
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const translatePath = path.join(here, '..', 'src', 'translate.cjs');
const translate = createRequire(import.meta.url)(translatePath);
const [version, requestFile] = process.argv.slice(2);
const requests = readFileSync(requestFile, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
const modules = path.join(here, '..', '..', version === 'v4' ? 'tailwind-v4' : 'tailwind-v3', 'node_modules');

async function run(request) {
  const config = JSON.parse(request.config);
  const folder = mkdtempSync(path.join(os.tmpdir(), 'tailwind-cli-'));
  try {
  writeFileSync(path.join(folder, 'request.json'), JSON.stringify(request));
  let args;
  if (version === 'v4') {
    symlinkSync(modules, path.join(folder, 'node_modules'));
    writeFileSync(path.join(folder, 'page.html'), request.content);
    writeFileSync(path.join(folder, 'config.cjs'),
      `const translate = require(${JSON.stringify(translatePath)});\n` +
      `module.exports = translate.v4Config(JSON.parse(require('./request.json').config));\n`);
    writeFileSync(path.join(folder, 'input.css'),
      translate.v4Input(config, request.screens, { configPath: './config.cjs', sources: '@source "./page.html";' }));
    args = [path.join(modules, '@tailwindcss', 'cli', 'dist', 'index.mjs'), '-i', 'input.css', '-o', 'output.css'];
  } else {
    writeFileSync(path.join(folder, 'tailwind.config.js'),
      `const translate = require(${JSON.stringify(translatePath)});\n` +
      `const request = require('./request.json');\n` +
      `module.exports = translate.v3Config(JSON.parse(request.config), request.content, request.screens, {\n` +
      `  typography: require(${JSON.stringify(path.join(modules, '@tailwindcss', 'typography'))}),\n` +
      `  plugin: require(${JSON.stringify(path.join(modules, 'tailwindcss', 'plugin'))}),\n});\n`);
    writeFileSync(path.join(folder, 'input.css'), request.tailwindCSS);
    args = [path.join(modules, 'tailwindcss', 'lib', 'cli.js'), '-c', 'tailwind.config.js', '-i', 'input.css', '-o', 'output.css'];
  }
  await new Promise((resolve, reject) => {
    execFile(process.execPath, args, { cwd: folder, env: { PATH: process.env.PATH, HOME: process.env.HOME } },
      (error, stdout, stderr) => (error ? reject(new Error(`${error.message}\n${stderr}`)) : resolve()));
  });
  return readFileSync(path.join(folder, 'output.css'), 'utf8');
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// A few tools at once: each is a process of its own, as when a user runs it per page.
const results = new Array(requests.length);
let next = 0;
async function worker() {
  while (next < requests.length) {
    const index = next++;
    results[index] = await run(requests[index]);
  }
}
await Promise.all(Array.from({ length: Math.min(6, requests.length) }, worker));
for (const css of results) process.stdout.write(JSON.stringify({ css }) + '\n');
