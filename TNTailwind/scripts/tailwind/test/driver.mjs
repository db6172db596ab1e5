// Runs a bundled processor script under Node the way the engine runs it: a fresh context with the engine's
// preamble, then the script, then one request per line of a JSON-lines file, each answered on its own
// line of standard output as {"output": …} or {"errorDescription": …}.
//   node driver.mjs <script> <requests.jsonl> [repeat]
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [script, requestsFile, repeat = '1'] = process.argv.slice(2);
const preamble = 'var console = {\n    log: function(message) { _consoleLog(message) },\n    warn: function(message) { _consoleLog(message) }\n};\nvar tn = {};\nvar window = {};\nvar process = { env: {} };';
const context = vm.createContext({ _consoleLog: (message) => process.stderr.write(`${message}\n`), _exception: () => {} });
vm.runInContext(preamble, context);
vm.runInContext(readFileSync(script, 'utf8'), context, { filename: script });
const requests = readFileSync(requestsFile, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));

async function answer(request) {
  if (!request.configHash) context.tailwindConfig = JSON.parse(request.config);
  let done;
  const completed = new Promise((resolve) => { done = resolve; });
  const object = {
    config: request.config, configHash: request.configHash || '', tailwindCSS: request.tailwindCSS || '',
    content: request.content, getFullConfig: !!request.getFullConfig, screens: request.screens || {},
    set output(value) { done({ output: value }); }, get output() { return undefined; },
    set errorDescription(value) { done({ errorDescription: value }); }, get errorDescription() { return undefined; },
  };
  await context.tn.run(object);
  return completed;
}

const times = [];
for (let round = 0; round < Number(repeat); round++) {
  for (const request of requests) {
    const start = process.hrtime.bigint();
    const result = await answer(request);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (round === 0) process.stdout.write(JSON.stringify(result) + '\n');
  }
}
if (process.env.ZELVO_DRIVER_TIMES) process.stderr.write(JSON.stringify(times) + '\n');
