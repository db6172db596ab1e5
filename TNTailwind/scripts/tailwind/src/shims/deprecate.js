// Deprecation wrappers: Node's would warn through process.emitWarning, which does nothing here. The browser
// build probes `global.localStorage`, throwing and catching on every wrapper made (two per attribute selector).
module.exports = function deprecate(fn) {
  return fn;
};
