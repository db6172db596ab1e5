// Entry of the CSS processor script: nested rules unfolded, then vendor prefixes added for the default browser
// set. The host keeps one context for many runs, so the processor is made once.
import postcss from "postcss";
import nested from "postcss-nested";
import autoprefixer from "autoprefixer";

const processor = postcss([nested(), autoprefixer({ overrideBrowserslist: "defaults" })]);

// Both plugins work synchronously, so reading .css finishes the whole pipeline within the call.
globalThis.exports.run = (source) => processor.process(String(source), { from: "input.css", map: false }).css;
