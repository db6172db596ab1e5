// Node running the transpiler bundle over every template file below a folder, as the engine compiles them
// when it opens a source pack: each file in a fresh vm context in which the whole bundle is evaluated.
// Prints one JSON line: {"files": N, "milliseconds": T}.
//   node devtemplates_node_bench.js <bundle.js> <folder> <workers>
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

function compileAll(bundle, files) {
    const script = new vm.Script(bundle);
    let bytes = 0;
    for (const file of files) {
        const sandbox = { console: { log() {} }, exports: {} };
        vm.createContext(sandbox);
        script.runInContext(sandbox);
        bytes += sandbox.exports.run(fs.readFileSync(file, 'utf8')).length;
    }
    return bytes;
}

function listFiles(folder) {
    const files = [];
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
        const full = path.join(folder, entry.name);
        if (entry.isDirectory())
            files.push(...listFiles(full));
        else if (entry.isFile())
            files.push(full);
    }
    return files.sort();
}

if (isMainThread) {
    const [bundlePath, folder, workerText] = process.argv.slice(2);
    const workers = Math.max(1, Number(workerText || 1));
    const bundle = fs.readFileSync(bundlePath, 'utf8');
    const files = listFiles(folder);
    const start = process.hrtime.bigint();
    const slices = Array.from({ length: workers }, (_, index) => files.filter((_, i) => i % workers === index));
    Promise.all(slices.map((slice) => new Promise((resolve, reject) => {
        const worker = new Worker(__filename, { workerData: { bundle, files: slice } });
        worker.on('message', resolve);
        worker.on('error', reject);
    }))).then(() => {
        const milliseconds = Number(process.hrtime.bigint() - start) / 1e6;
        console.log(JSON.stringify({ files: files.length, milliseconds }));
    });
} else {
    parentPort.postMessage(compileAll(workerData.bundle, workerData.files));
}
