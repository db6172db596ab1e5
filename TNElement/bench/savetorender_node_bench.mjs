// Node's side of the save-to-render benchmark: the card template saved by rename, read back, compiled with the
// transpiler bundle (one warm vm context, as an editor keeps it) and run through the Tailwind bundle with the
// engine's request, `saves` times. Prints the per-save milliseconds as one JSON array.
//   node savetorender_node_bench.mjs <transpiler.js> <tailwind-processor-v4.js> <request.json> <template> <saves>
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';

const [transpilerFile, tailwindFile, requestFile, template, savesText] = process.argv.slice(2);

// The same text the engine's side saves.
const cardTemplate = (save) => '<div class="rounded-lg shadow p-4 {{ theme }}">\n'
    + '    {{#if title}}<h2 class="text-xl font-bold">{{ title }}</h2>{{/if}}\n'
    + `    <p class="text-sm mt-[${save}px]">save ${save}</p>\n`
    + '    {{> include badge label=title }}\n'
    + '</div>\n';

const transpiler = vm.createContext({ console: { log() {} }, exports: {} });
vm.runInContext(readFileSync(transpilerFile, 'utf8'), transpiler);

const preamble = 'var console = {\n    log: function(message) { _consoleLog(message) },\n    warn: function(message) { _consoleLog(message) }\n};\nvar tn = {};\nvar window = {};\nvar process = { env: {} };';
const tailwind = vm.createContext({ _consoleLog: () => {}, _exception: () => {} });
vm.runInContext(preamble, tailwind);
vm.runInContext(readFileSync(tailwindFile, 'utf8'), tailwind, { filename: tailwindFile });
const request = JSON.parse(readFileSync(requestFile, 'utf8'));

async function css(content) {
    let done;
    const completed = new Promise((resolve) => { done = resolve; });
    const object = {
        config: request.config, configHash: request.configHash, tailwindCSS: request.tailwindCSS,
        content, getFullConfig: false, screens: request.screens,
        set output(value) { done({ output: value }); }, get output() { return undefined; },
        set errorDescription(value) { done({ errorDescription: value }); }, get errorDescription() { return undefined; },
    };
    await tailwind.tn.run(object);
    return completed;
}

// Warm, as the engine's side is.
transpiler.exports.run(readFileSync(template, 'utf8'));
await css(readFileSync(template, 'utf8'));

const times = [];
const sibling = path.join(path.dirname(template), `.${path.basename(template)}.swp`);
for (let save = 1; save <= Number(savesText); save++) {
    const start = process.hrtime.bigint();
    writeFileSync(sibling, cardTemplate(save));
    renameSync(sibling, template);
    const text = readFileSync(template, 'utf8');
    transpiler.exports.run(text);
    const result = await css(text);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (!result.output || !result.output.includes(`margin-top: ${save}px`))
        throw new Error(`save ${save}: the CSS misses the saved class`);
}
console.log(JSON.stringify(times));
