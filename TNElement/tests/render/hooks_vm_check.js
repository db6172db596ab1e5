// Runs hook scripts the way the element engine's hook runtime does, in a Node vm context against a plain
// object that stands for the element's context, and prints what each script reported.
//
//   node hooks_vm_check.js input.json    (input: {console, exports, handler, host, cases: [{wrapped, props}]})
//
// Prints a JSON array with, per case, the lines [kind, text] of one call (exceptions by their message).
'use strict';
const fs = require('fs');
const vm = require('vm');

const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));

function text(value) {
    if (value === null || value === undefined) return 'null';
    if (typeof value === 'string') return value;
    if (typeof value === 'number' || typeof value === 'boolean') return String(value);
    return JSON.stringify(value);
}

const results = [];
for (const entry of input.cases) {
    const lines = [];
    const bridge = (kind) => (args) => { lines.push([kind, args.map(text).join(', ')]); };
    const values = JSON.parse(JSON.stringify(entry.props));
    const host = {
        // Computed afresh at every read, as the engine's context object does.
        get props() { return JSON.parse(JSON.stringify(values)); },
        setProps(changes) { Object.assign(values, changes); },
    };
    const sandbox = {
        _consoleLog: bridge('log'), _consoleInfo: bridge('info'), _consoleWarn: bridge('warn'), _consoleError: bridge('error'),
        _exception: (e, stack, column, line, message) => { lines.push(['exception', String(message)]); },
        _tnHost: host,
    };
    vm.createContext(sandbox);
    vm.runInContext(input.console, sandbox);
    vm.runInContext(input.exports, sandbox);
    vm.runInContext(input.handler, sandbox);
    vm.runInContext(entry.wrapped, sandbox);
    const hostObject = vm.runInContext(input.host, sandbox);
    sandbox.exports.TNZelvoHooksExceptionHandler(hostObject);
    results.push(lines);
}
process.stdout.write(JSON.stringify(results));
