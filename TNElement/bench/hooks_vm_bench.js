// Node's vm running the hook runtime's wrapped script and host-object Proxy against a plain object, for
// comparison with HooksBench's warm call: prints microseconds per warm call.
//   node hooks_vm_bench.js
'use strict';
const vm = require('vm');

const consoleBridge = 'var console = {\n    log: function() { _consoleLog(Array.prototype.slice.call(arguments)); },\n    info: function() { _consoleInfo(Array.prototype.slice.call(arguments)); },\n    warn: function() { _consoleWarn(Array.prototype.slice.call(arguments)); },\n    error: function() { _consoleError(Array.prototype.slice.call(arguments)); }\n}';
const handler = 'const TNZelvoHooksExceptionHandler = (context) => {\n    try {\n        var fn = (typeof transformHook === "function") ? transformHook : exports.transformHook;\n        fn(context)\n    } catch (e) {\n        _exception(e, e.stack, e.column, e.line, e.message)\n    }\n}\nexports.TNZelvoHooksExceptionHandler = TNZelvoHooksExceptionHandler;';
const host = '(function (tn) {\n    var props = tn.props;\n    return new Proxy(tn, {\n        get: function (target, key) {\n            if (key === "props") return props;\n            var value = target[key];\n            return (typeof value === "function") ? value.bind(target) : value;\n        }\n    });\n})(_tnHost)';
const script = "exports.transformHook = function (tn) {\n  var p = tn.props;\n  var classes = [p.size, p.tone, 'v0'].filter(Boolean).join(' ');\n  tn.setProps({ classes: classes, count: (p.count || 0) + 1 });\n  if (p.anchor) tn.addAnchor(p.anchor);\n};";

const values = { size: 'lg', tone: 'warm', count: 1, anchor: 'top' };
const anchors = [];
const sandbox = { _consoleLog() {}, _consoleInfo() {}, _consoleWarn() {}, _consoleError() {}, _exception() {} };
vm.createContext(sandbox);
vm.runInContext(consoleBridge, sandbox);
vm.runInContext('var exports = { }', sandbox);
vm.runInContext(handler, sandbox);
vm.runInContext('(function(exports) {\n' + script + '\n})(exports)', sandbox);
const hostScript = new vm.Script(host);

function call() {
    // A fresh bridged object per call, as the engine makes one from the context.
    sandbox._tnHost = {
        get props() { return Object.assign({}, values); },
        setProps(changes) { Object.assign(values, changes); },
        addAnchor(name) { if (typeof name === 'string') anchors.push(name); },
    };
    const hostObject = hostScript.runInContext(sandbox);
    sandbox.exports.TNZelvoHooksExceptionHandler(hostObject);
    anchors.length = 0;
}
for (let i = 0; i < 20000; ++i) call();
const rounds = 200000;
const start = process.hrtime.bigint();
for (let i = 0; i < rounds; ++i) call();
const elapsed = Number(process.hrtime.bigint() - start) / 1000;
console.log(`node vm warm hook call: ${(elapsed / rounds).toFixed(2)} us`);
