// Modules Tailwind loads only for features the engine does not offer (configuration files, globs).
function unavailable() { throw new Error('Not available in the Tailwind processor script'); }
const module = new Proxy(unavailable, { get: (target, key) => (key === '__esModule' ? false : unavailable) });
export default module;
