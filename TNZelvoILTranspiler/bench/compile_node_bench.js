// Node compiling one template with the engine's compiler bundle in a fresh vm context, as the engine does.
// Prints "<milliseconds> <peak resident MB>": the time covers evaluating the bundle and compiling.
//   node compile_node_bench.js <bundle.js> <template file>
'use strict';
const fs = require('fs');
const vm = require('vm');

const [bundlePath, templatePath] = process.argv.slice(2);
const bundle = fs.readFileSync(bundlePath, 'utf8');
const source = fs.readFileSync(templatePath, 'utf8');
const started = process.hrtime.bigint();
const sandbox = { console: { log() {} }, exports: {} };
vm.createContext(sandbox);
vm.runInContext(bundle, sandbox);
const il = sandbox.exports.run(source);
const milliseconds = Number(process.hrtime.bigint() - started) / 1e6;
if (typeof il !== 'string' || il.length === 0)
    process.exit(1);
console.log(`${milliseconds} ${process.resourceUsage().maxRSS / 1024}`);
